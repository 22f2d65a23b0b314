#include "imcod/gui/nvimcod.h"

#include <QString>

#include "imcod/gui/imbox.h"
#include "imcod/gui/imres.h"
#include "imcod/gui/maindlg.h"
#include "imcod/gui/progressdlg.h"
#include "platform/platform.h"

int NvImCodMain(const std::vector<std::string>& args) {
  const ImResLanguage language = ImResChoose(args);
  if (!ImResLoad(ImResPath(language.file))) {
    const std::string failure = language.failure + "\n" +
                                AdmPlacesLooked(language.file, AdmFallback::kWorkingDirectory,
                                                language.file == "NvImCod_EN.res");
    ImBoxError(nullptr, QString::fromLatin1(failure.c_str()), QString());
    return 0;
  }
  MainDialog dialog;
  dialog.exec();
  // A cancelled worker may still be finishing its tile: it removes its files before the end.
  ProgressWaitWorker();
  return 1;
}
