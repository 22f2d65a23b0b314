// Fuzz target of the parameter-file reader: every input is read as a whole ".par" file, with no
// log open, in a FED to EDIGeO run. Built and run by fuzz/run.sh.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "session/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("par_fuzz", 0);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done == size) ParLoad(("/proc/self/fd/" + std::to_string(fd)).c_str());
  close(fd);
  return 0;
}
