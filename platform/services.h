// The services database, the stand-in for the system's table of named network services: lines
// "name port/protocol alias ..." of a text file, "#" starting a comment, CR LF accepted; a name
// matches the official name or an alias; a line that is not well formed is passed over. The file
// is read at each look-up; nothing is cached and nothing is printed.
#pragma once

#include <string>
#include <vector>

struct ServicesEntry {
  std::string name;  // the official name
  std::vector<std::string> aliases;
  int port = 0;  // 1 to 65535, host order
  std::string protocol;
};

// "/etc/services", or the file named by the environment variable NORVA_SERVICES_FILE when it is
// set and not empty (tests and trial runs name their own).
std::string ServicesDefaultFile();

// The first entry of the file that names the service for the protocol; false when none does or
// the file cannot be read.
bool ServicesLookup(const std::string& file, const std::string& name, const std::string& protocol,
                    ServicesEntry& entry);
