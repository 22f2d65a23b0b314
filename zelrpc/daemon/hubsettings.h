// The daemon program's start-up choices, inside: the settings key and the default port, a store
// held in memory, and the reading of a port text. The options, the store interface and the choices
// of a run are in zelrpc/daemon/hub.h. Nothing here opens a socket.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "zelrpc/daemon/hub.h"

inline constexpr const char* HubSettingsKey = "Software/Tavo SA/Quib";
inline constexpr const char* HubDefaultPort = "7373";

// A store held in memory, for tests and for runs without a settings backend.
class HubMemoryStore : public HubSettingsStore {
 public:
  std::optional<std::string> get(const std::string& name) override;
  void set(const std::string& name, const std::string& value) override { values[name] = value; }
  std::map<std::string, std::string> values;
};

// The decimal port of a port text, or -1 unless it is a number from 1 to 65535.
int HubParsePort(const std::string& text);
