#include "platform/platform.h"

#include <charconv>
#include <fstream>

bool ResFileRead(const std::string& path, std::map<int, std::string>& strings) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::map<int, std::string> read;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    int number = 0;
    const auto r = std::from_chars(line.data(), line.data() + tab, number);
    if (r.ec != std::errc() || r.ptr != line.data() + tab) return false;
    read[number] = line.substr(tab + 1);
  }
  if (in.bad()) return false;
  strings = std::move(read);
  return true;
}
