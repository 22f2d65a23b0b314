// The display probe, inside: how long a display server is given to accept the connection and
// answer the client. The probe is in platform/platform.h.
#pragma once

#include "platform/platform.h"

// Seconds a display server is given to accept the connection and answer its first request.
constexpr int DisplayConnectSeconds = 3;
