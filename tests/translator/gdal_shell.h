// Test helper: GDAL's command-line programs, the oracle of the exchanges the translator writes
// and reads: whether they are installed, and one command run in a directory with its exit
// status and what it wrote on its standard output (its standard error is dropped).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace gdal {

inline bool Installed() { return std::system("command -v ogr2ogr >/dev/null 2>&1") == 0; }

struct Output {
  int status = -1;
  std::string out;
};

inline Output Shell(const std::filesystem::path& dir, const std::string& command) {
  Output result;
  std::FILE* pipe =
      popen(("cd '" + dir.string() + "' && " + command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.out.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace gdal
