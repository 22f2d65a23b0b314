// The upstream stand-in as its callers see it: the SQLite base (UpStore), the server that serves
// it to the cache server (UpServer) and the word-message wire that both ends speak (UpWire*, and
// the request codes of wirecodes.h). Used by nv_upstream and by the cache server's tests and
// benchmarks, never by a subsystem.
#pragma once

#include "platform/upstream/upserver.h"
#include "platform/upstream/upstore.h"
#include "platform/upstream/upwire.h"
#include "platform/upstream/wirecodes.h"
