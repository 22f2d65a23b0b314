// The daemon program's start-up choices: its command-line options, its stored settings under
// "Software/Tavo SA/Quib" ("Host" and "Port" of the site; "Name" and "Address" of this daemon)
// behind a small store interface, and the host and port a run settles on. The windowing program
// backs the store with its own settings; nothing here opens a socket.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

inline constexpr const char* HubSettingsKey = "Software/Tavo SA/Quib";
inline constexpr const char* HubDefaultPort = "7373";
inline constexpr std::size_t HubHostMax = 512;
inline constexpr std::size_t HubPortMax = 32;

// A store of string values under one key, created when missing.
class HubSettingsStore {
 public:
  virtual ~HubSettingsStore() = default;
  virtual std::optional<std::string> get(const std::string& name) = 0;
  virtual void set(const std::string& name, const std::string& value) = 0;
};

// A store held in memory, for tests and for runs without a settings backend.
class HubMemoryStore : public HubSettingsStore {
 public:
  std::optional<std::string> get(const std::string& name) override;
  void set(const std::string& name, const std::string& value) override { values[name] = value; }
  std::map<std::string, std::string> values;
};

// Bit 0 set when "Host" was read, bit 1 when "Port" was read; a value too long for its field
// (512 and 32 characters) counts as not read.
int readSettings(HubSettingsStore& store, std::string& host, std::string& port);
void writeSettings(HubSettingsStore& store, const std::string& host, const std::string& port);

struct HubOptions {
  bool master = false;
  bool start = false;
  bool stop = false;
  std::optional<std::string> host;  // empty when "-host" ends the command line
  std::optional<std::string> port;
};

// Options compared exactly, in any order; every other argument is ignored.
HubOptions HubParseOptions(int argc, const char* const* argv);

struct HubChoice {
  std::string host;
  std::string port;
};

// The host: this host with "-master", else "-host", else the stored one, else this host. The
// port: "-port", else the stored one, else "7373". Both are written back to the store.
HubChoice HubChooseHostPort(const HubOptions& options, HubSettingsStore& store,
                            const std::string& localHost);

// What this daemon goes by: the stored "Name", else the machine's name; and the IPv4 address it
// binds: the stored "Address" in dotted form, else 0 (every address). Neither is written back.
struct HubSelf {
  std::string name;
  std::uint32_t address = 0;
};

// 0, or -1 when the stored name is too long or the stored address is no dotted IPv4 address
// (the reason is printed).
int HubReadSelf(HubSettingsStore& store, const std::string& machineName, HubSelf& self);

// The decimal port of a port text, or -1 unless it is a number from 1 to 65535.
int HubParsePort(const std::string& text);
