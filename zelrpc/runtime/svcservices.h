// The services database: ports of named TCP services, read from /etc/services or, when the
// environment variable NORVA_SERVICES_FILE names a file, from that file instead.
// Lines are "name port/protocol aliases...", "#" starts a comment; a name matches the first
// column or an alias. Reads the file at each call, caches nothing, prints nothing.
// Also the address of the host's connection daemon.
#pragma once

#include <string>

// The port of the service for the protocol, or -1 when no entry names it.
int SvcServicePort(const char* name, const char* protocol = "tcp");

// The port of the host's connection daemon: the "ConnectionD" service, else 7373.
int SvcDaemonPort();

// Where the host's connection daemon listens: the environment variable NORVA_HUB_ADDRESS, else
// 127.0.0.1 (a site on one machine gives each daemon a loopback address of its own).
std::string SvcDaemonAddress();
