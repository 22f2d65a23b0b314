// SvcSocket: one TCP endpoint of the RPC framework with a 16 KB send buffer and a 16 KB receive
// buffer, and the wire encoding every Zelrpc request and reply is written in (integers in
// network byte order, strings as a length and their bytes, -1 for none).
// Operations return 0 or -1; every failure is logged ("==> ...", one line naming the peer) through
// the virtual error(), and a failed send or receive on a connected socket also calls the virtual
// disconnect(). While a dispatcher serves a request, the reply never waits for the client: what
// the socket does not take at once is kept in the connection's pending reply.
// No wait is unbounded: each blocking send, receive or connect ends at the call's deadline (see
// callBegin) or, outside a call, after the deadline's length; the first failure of a call is kept
// as its status. A received string longer than the string limit breaks the stream.
// It holds no lock: one thread uses a socket at a time.
// The socket and what it is built of are in zelrpc/runtime/zelrpc.h; here are the two signals
// that a served request's reads throw to the server that runs it.
#pragma once

#include <cstddef>

#include "zelrpc/runtime/zelrpc.h"

// Thrown by a failed read or a broken stream while a server handler runs (SvcServer::dispatch).
struct SvcBrokenRequest {};

// Thrown by a read that goes past the bytes received so far while a server serves a connection's
// buffered input: the request is not complete yet. `need` counts from the start of the buffer.
struct SvcIncompleteRequest {
  size_t need;
};
