#include "platform/progcli.h"

#include <cstdio>
#include <cstring>

namespace {

// Success only when the whole text reached the stream: "--help > /dev/full" must not say 0.
bool WriteAll(std::FILE* stream, const char* text) {
  return std::fputs(text, stream) >= 0 && std::fflush(stream) == 0;
}

}  // namespace

const char* CliVersion() { return NORVA_VERSION; }

int CliAnswer(int argc, const char* const* argv, const char* program, const char* usage) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return WriteAll(stdout, usage) ? 0 : 1;
    if (std::strcmp(argv[i], "--version") == 0) {
      const bool written =
          std::printf("%s (Norva) %s\n", program, CliVersion()) > 0 && std::fflush(stdout) == 0;
      return written ? 0 : 1;
    }
  }
  return -1;
}

int CliRefuse(const char* usage) {
  WriteAll(stderr, usage);
  return 2;
}
