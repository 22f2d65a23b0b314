#include "lib/lib.h"

void Refill(Buffer& buffer) { buffer.bytes.assign(16, 0); }
int Count(const Counter& counter) { return counter.next(); }
