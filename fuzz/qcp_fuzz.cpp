// Fuzz target of the cache server's ".qcp" parameter-file reader: every input is read as a whole
// file, then parsed again from memory, and both readings must agree. Built and run by
// fuzz/run.sh.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cache/qcparam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("qcp_fuzz", 0);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done == size) {
    QCParamFile file;
    if (file.Read("/proc/self/fd/" + std::to_string(fd)) != 0) std::abort();
    QCParamFile memory;
    memory.Parse({reinterpret_cast<const char*>(data), size});
    if (file.Ranges().size() != memory.Ranges().size() ||
        file.Retentions().size() != memory.Retentions().size() ||
        file.Stopped() != memory.Stopped()) {
      std::abort();
    }
  }
  close(fd);
  return 0;
}
