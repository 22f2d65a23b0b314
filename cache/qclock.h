// The cache server's one process-wide lock. Session threads, the accept thread and the GUI
// thread share only a few things (the catalogue's look-ups, the two log streams, the spare word
// arrays); each of them is touched under this lock and nothing else is. Never held across I/O
// on a socket.
#pragma once

#include <mutex>

std::mutex& QCLock();
