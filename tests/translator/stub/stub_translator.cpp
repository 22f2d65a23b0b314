// Stand-ins linked into a test build of nvt_edigeo in place of the parameter-file reader, the two
// translation directions and the object base's start-up, so that a test can drive a whole run.
// NVT_STUB chooses what the translation does:
//   ok (default)  succeeds;  fail  fails;
//   wait          creates the file "running" and waits for a signal;
//   fill          writes result-log lines until the file-size limit stops the process.
// NVT_STUB_PAR=fail refuses the parameter file; NVT_STUB_DB=fail refuses the work base.
// The translation writes what the session parsed into "stub_args.txt", one value a line.
#include <cerrno>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "objbase/db.h"
#include "session/session.h"
#include "translator/translator.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

int Translate() {
  const SessionArgs& a = SesArgs();
  std::ofstream("stub_args.txt") << a.direction << '\n'
                                 << a.parameterFile << '\n'
                                 << a.exchangeDir << '\n'
                                 << a.exchangeCode << '\n'
                                 << a.lot << '\n'
                                 << a.fedBase << '\n'
                                 << a.noteFlag << '\n'
                                 << SesTempBaseName() << '\n';
  SesLogResult("AE", 1000);
  const std::string mode = Env("NVT_STUB");
  if (mode == "fail") return -1;
  if (mode == "wait") {
    std::ofstream("running") << "1\n";
    for (;;) pause();
  }
  if (mode == "fill")
    for (;;) SesLogResult("TX", 20, {std::string(200, 'f')});
  return 0;
}

}  // namespace

int ParLoad(const char* path) {
  return Env("NVT_STUB_PAR") == "fail" || SesCheckFile(path) != 0 ? -1 : 0;
}

int AeTranslate() { return Translate(); }
int EaTranslate() { return Translate(); }

void DbInit() {}

static std::string lastError;

DbStatus DbCreateBoundedWorkBase(const char* name, int* nb, int* baseOut, int) {
  *baseOut = 0;
  if (Env("NVT_STUB_DB") == "fail" || *nb != 10) {
    lastError = std::string(name) + ".DIR: No space left on device";
    return 3;
  }
  for (const char* extension : {".DIR", ".DAT", ".NOM", ".NOM.DEB", ".NOM.ZON", ".REL"})
    std::ofstream(std::string(name) + extension) << "base\n";
  *baseOut = 1;
  return 0;
}

DbStatus DbCloseBase() { return 0; }

const char* DbLastError() { return lastError.c_str(); }

int DbLastErrorNumber() { return lastError.empty() ? 0 : ENOSPC; }
