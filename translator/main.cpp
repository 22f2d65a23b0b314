// nvt_edigeo: one translation between a FED lot and an EDIGeO exchange, framed by the session.
#include "session/session.h"
#include "translator/translator.h"

namespace {
constexpr const char* kProgram = "nvt_edigeo";
constexpr const char* kTitle = "Traducteur EDIGeO <-> FED.";
constexpr const char* kVersion = "Version 1.5.1";
constexpr int kFailed = 255;
}  // namespace

int main(int argc, char** argv) {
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
