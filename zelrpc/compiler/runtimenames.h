// The members of the run time's socket, server and proxy classes that code generated from a
// description inherits. A procedure of one of these names would hide the member in the class
// generated for it: a proxy with connect(int) could no longer be connected to a host and port.
// A table only, no logic.
#pragma once

#include <string>

// The member that a procedure of this name would hide, as "SvcClient::import", or none.
const char* RunTimeMemberNamed(const std::string& name);
