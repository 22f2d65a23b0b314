#include "cache/qcres.h"

#include <charconv>
#include <fstream>
#include <map>

namespace {

struct ResState {
  std::map<int, std::string> strings;
} g;

}  // namespace

bool QCResLoad(const std::string& path) {
  g.strings.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::map<int, std::string> strings;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    int number = 0;
    auto r = std::from_chars(line.data(), line.data() + tab, number);
    if (r.ec != std::errc() || r.ptr != line.data() + tab) return false;
    strings[number] = line.substr(tab + 1);
  }
  if (in.bad()) return false;
  g.strings = std::move(strings);
  return true;
}

void QCResUnload() { g.strings.clear(); }

std::string QCResString(int number) {
  auto it = g.strings.find(number);
  return it == g.strings.end() ? std::string() : it->second;
}
