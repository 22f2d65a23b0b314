// The run's parameter model and the loading of the parameter file.
#include "session/par.h"

#include <cstdio>
#include <memory>

#include "session/parindex.h"
#include "session/parsyntax.h"

namespace {

struct ParState {
  ParModel model;
};
ParState par;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

ParModel& ParTheModel() { return par.model; }

int ParLoad(const char* path) {
  File in(std::fopen(path, "r"));
  if (!in) return -1;
  // Characters that start no token between items are written here and forgotten.
  File echo(std::tmpfile());
  if (!echo) return -1;
  par.model = ParModel();
  ParIndexScope indexes;
  ParScanStart(in.get(), echo.get());
  int result = ParParse();
  ParScanStop();
  return result;
}
