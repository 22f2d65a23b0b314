#include "platform/platform.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// "name port/protocol alias ... # comment" into the entry; false for anything else.
bool ParseLine(const std::string& line, ServicesEntry& entry) {
  std::istringstream words(line.substr(0, line.find('#')));
  std::string portField;
  if (!(words >> entry.name >> portField)) return false;
  const std::size_t slash = portField.find('/');
  if (slash == std::string::npos || slash + 1 == portField.size()) return false;
  int port = 0;
  const auto r = std::from_chars(portField.data(), portField.data() + slash, port);
  if (r.ec != std::errc() || r.ptr != portField.data() + slash || port < 1 || port > 65535)
    return false;
  entry.port = port;
  entry.protocol = portField.substr(slash + 1);
  entry.aliases.clear();
  for (std::string alias; words >> alias;) entry.aliases.push_back(alias);
  return true;
}

}  // namespace

std::string ServicesDefaultFile() {
  const char* file = std::getenv("NORVA_SERVICES_FILE");
  return file != nullptr && *file != '\0' ? file : "/etc/services";
}

bool ServicesLookup(const std::string& file, const std::string& name, const std::string& protocol,
                    ServicesEntry& entry) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ServicesEntry candidate;
    if (!ParseLine(line, candidate) || candidate.protocol != protocol) continue;
    bool named = candidate.name == name;
    for (const std::string& alias : candidate.aliases) named = named || alias == name;
    if (named) {
      entry = std::move(candidate);
      return true;
    }
  }
  return false;
}
