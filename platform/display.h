// The display probe, inside: how long a display server on another host is given. The probe is in
// platform/platform.h.
#pragma once

#include "platform/platform.h"

// Seconds a display server on another host is given to accept the connection.
constexpr int DisplayConnectSeconds = 3;
