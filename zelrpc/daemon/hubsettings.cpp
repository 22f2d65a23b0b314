#include "zelrpc/daemon/hubsettings.h"

#include "zelrpc/daemon/hublog.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstring>

std::optional<std::string> HubMemoryStore::get(const std::string& name) {
  auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

int readSettings(HubSettingsStore& store, std::string& host, std::string& port) {
  int read = 0;
  if (auto value = store.get("Host"); value && value->size() <= HubHostMax) {
    host = *value;
    read |= 1;
  }
  if (auto value = store.get("Port"); value && value->size() <= HubPortMax) {
    port = *value;
    read |= 2;
  }
  return read;
}

void writeSettings(HubSettingsStore& store, const std::string& host, const std::string& port) {
  store.set("Host", host);
  store.set("Port", port);
}

HubOptions HubParseOptions(int argc, const char* const* argv) {
  HubOptions options;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "-master") == 0)
      options.master = true;
    else if (std::strcmp(arg, "-start") == 0)
      options.start = true;
    else if (std::strcmp(arg, "-stop") == 0)
      options.stop = true;
    else if (std::strcmp(arg, "-host") == 0)
      options.host = i + 1 < argc ? argv[++i] : "";
    else if (std::strcmp(arg, "-port") == 0)
      options.port = i + 1 < argc ? argv[++i] : "";
  }
  return options;
}

HubChoice HubChooseHostPort(const HubOptions& options, HubSettingsStore& store,
                            const std::string& localHost) {
  std::string storedHost;
  std::string storedPort;
  const int read = readSettings(store, storedHost, storedPort);
  HubChoice choice;
  if (options.master)
    choice.host = localHost;
  else if (options.host)
    choice.host = *options.host;
  else if (read & 1)
    choice.host = storedHost;
  else
    choice.host = localHost;
  if (options.port)
    choice.port = *options.port;
  else if (read & 2)
    choice.port = storedPort;
  else
    choice.port = HubDefaultPort;
  writeSettings(store, choice.host, choice.port);
  return choice;
}

int HubParsePort(const std::string& text) {
  int port = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, port);
  if (text.empty() || ec != std::errc() || ptr != end || port < 1 || port > 65535) return -1;
  return port;
}

int HubReadSelf(HubSettingsStore& store, const std::string& machineName, HubSelf& self) {
  self = HubSelf{machineName, 0};
  if (auto name = store.get("Name"); name && !name->empty()) {
    if (name->size() > HubHostMax) {
      HubLog("==> Invalid name : longer than " + std::to_string(HubHostMax) + " characters");
      return -1;
    }
    self.name = *name;
  }
  if (auto address = store.get("Address"); address && !address->empty()) {
    in_addr parsed{};
    if (inet_pton(AF_INET, address->c_str(), &parsed) != 1) {
      HubLog("==> Invalid address : " + *address);
      return -1;
    }
    self.address = ntohl(parsed.s_addr);
  }
  return 0;
}
