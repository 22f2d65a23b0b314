// Names of the cache server's TCP services: a service entry from the services database
// ("/etc/services" unless a setting names another file) and the IPv4 address of a host name.
// The database is read at each look-up; nothing is cached and nothing is logged here.
#pragma once

#include "platform/services.h"

#include <netinet/in.h>

#include <string>

using QCServiceEntry = ServicesEntry;

// The services database to read; set before any thread looks a name up.
void QCServicesSetFile(const std::string& path);
const std::string& QCServicesFile();

// The entry whose official name or an alias is the name, for the protocol; false when none.
bool QCServiceLookup(const std::string& name, const std::string& protocol, QCServiceEntry& entry);
// The first IPv4 address of the host; false when the name does not resolve.
bool QCHostLookup(const std::string& host, in_addr& address);
