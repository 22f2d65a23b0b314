#include "cache/qcres.h"

#include "platform/platform.h"

#include <map>

namespace {

struct ResState {
  std::map<int, std::string> strings;
} g;

}  // namespace

bool QCResLoad(const std::string& path) {
  g.strings.clear();
  return ResFileRead(path, g.strings);
}

void QCResUnload() { g.strings.clear(); }

std::string QCResString(int number) {
  auto it = g.strings.find(number);
  return it == g.strings.end() ? std::string() : it->second;
}
