#include "imcod/gui/nvimcod.h"

#include <QString>

#include "imcod/gui/imbox.h"
#include "imcod/gui/imres.h"
#include "imcod/gui/maindlg.h"
#include "imcod/gui/progressdlg.h"

int NvImCodMain(const std::vector<std::string>& args) {
  const ImResLanguage language = ImResChoose(args);
  if (!ImResLoad(ImResPath(language.file))) {
    ImBoxError(nullptr, QString::fromLatin1(language.failure.c_str()), QString());
    return 0;
  }
  MainDialog dialog;
  dialog.exec();
  // A cancelled worker may still be finishing its tile: it removes its files before the end.
  ProgressWaitWorker();
  return 1;
}
