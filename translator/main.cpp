// nvt_edigeo: one translation between a FED lot and an EDIGeO exchange, framed by the session.
#include "platform/platform.h"
#include "session/session.h"
#include "translator/translator.h"

namespace {
constexpr const char* kProgram = "nvt_edigeo";
constexpr const char* kTitle = "Traducteur EDIGeO <-> FED.";
constexpr const char* kVersion = "Version 1.5.1";
constexpr int kFailed = 255;
constexpr const char* kUsage =
    "usage: nvt_edigeo -s AE|EA -p PARAMETERS -e [DIRECTORY/]CODE -l LOT -a FEDBASE [-n]\n"
    "Translates a FED lot into an EDIGeO exchange (AE) or an EDIGeO exchange into a FED lot (EA),\n"
    "in the working directory. The five pairs come in any order.\n"
    "  -s AE|EA       the direction\n"
    "  -p PARAMETERS  the translation parameter file PARAMETERS.par\n"
    "  -e CODE        the exchange's code, two characters A-Z or 0-9: EDIGEO<CODE>.THF\n"
    "  -l LOT         the lot's name, six characters A-Z or 0-9\n"
    "  -a FEDBASE     the FED base name: FEDBASE.ASC and the files beside it\n"
    "  -n             with the five pairs: digits cut by the coordinate factors are noted once\n"
    "                 rather than reported at every point\n"
    "Logs: init_echange.err (why a command line was refused), CODE_echange.err, "
    "CODE_echange.res.\n";
}  // namespace

int main(int argc, char** argv) {
  // Before the banner and the logs: asking for help creates no file.
  if (const int answered = CliAnswer(argc, argv, kProgram, kUsage); answered >= 0) return answered;
  SesBanner(kProgram, kTitle, kVersion);
  if (SesStart(argc, argv, kVersion) != 0) return kFailed;
  SesLogResult("AR", 12);

  const SessionArgs& args = SesArgs();
  bool done = ParLoad(args.parameterFile.c_str()) == 0;
  if (done) done = (args.direction == "AE" ? AeTranslate() : EaTranslate()) == 0;

  SesLogError("RE", done ? 1 : 2);
  SesLogResult("RE", done ? 1 : 2);
  SesEnd(0);
  return done ? 0 : kFailed;
}
