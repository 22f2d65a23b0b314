// zelrpcc driver.
#include "zelrpc/compiler/driver.h"

#include "zelrpc/compiler/cppgen.h"
#include "zelrpc/compiler/idl.h"
#include "zelrpc/compiler/kelgen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace {

struct Settings {
  std::optional<bool> kel;
  std::optional<bool> server;
  std::optional<bool> connected;
  std::optional<bool> english;
  std::optional<std::string> input;
  std::optional<std::string> output;
};

int usage(const char* program) {
  std::printf(
      "usage: %s [-v] [-l FR|EN] -c++|-norva -client|-server [-connected|-notconnected] "
      "<input> -o <output>\n",
      program);
  return 1;
}

/* Sets a choice once; a second setting (either form) is refused. */
bool Choose(std::optional<bool>& choice, bool value) {
  if (choice) return false;
  choice = value;
  return true;
}

bool ReadArguments(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    bool ok = true;
    if (std::strcmp(arg, "-c++") == 0 || std::strcmp(arg, "-norva") == 0) {
      ok = Choose(s.kel, arg[1] == 'n');
    } else if (std::strcmp(arg, "-client") == 0 || std::strcmp(arg, "-server") == 0) {
      ok = Choose(s.server, arg[1] == 's');
    } else if (std::strcmp(arg, "-connected") == 0 || std::strcmp(arg, "-notconnected") == 0) {
      ok = Choose(s.connected, arg[1] == 'c');
    } else if (std::strcmp(arg, "-o") == 0) {
      if (s.output || i + 1 >= argc) return false;
      s.output = argv[++i];
    } else if (std::strcmp(arg, "-l") == 0) {
      if (i + 1 >= argc) return false;
      const char* language = argv[++i];
      if (std::strcmp(language, "FR") != 0 && std::strcmp(language, "EN") != 0) return false;
      ok = Choose(s.english, language[0] == 'E');
    } else if (std::strcmp(arg, "-v") == 0) {
      // Accepted for compatibility; it changes nothing.
    } else {
      if (s.input) return false;
      s.input = arg;
    }
    if (!ok) return false;
  }
  return s.kel && s.server && s.input && s.output;
}

/* Removes an output that failed; only a regular file, as the output may name a device. */
void RemoveOutput(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) std::remove(path.c_str());
}

/* Closes the output; a write that failed is reported like an unopenable file and the file
   removed, so that no truncated output is left. */
int CloseOutput(std::FILE* out, const std::string& path) {
  bool failed = std::ferror(out) != 0;
  int savedErrno = errno;
  if (std::fclose(out) != 0) {
    failed = true;
    savedErrno = errno;
  }
  if (!failed) return 0;
  errno = savedErrno;
  std::perror("");
  RemoveOutput(path);
  return 1;
}

int Run(const Settings& s) {
  RpcProgram& program = RpcProgramState();
  program.kelEnglish = s.english.value_or(false);
  program.connected = s.connected.value_or(true);
  bool cppServer = !*s.kel && *s.server;

  std::FILE* in = std::fopen(s.input->c_str(), "r");
  if (in == nullptr) {
    std::perror("");
    return 1;
  }
  // The server header is written while the description is read: opening it over the
  // description itself would empty the description before it is read.
  struct stat input, output;
  if (cppServer && fstat(fileno(in), &input) == 0 && stat(s.output->c_str(), &output) == 0 &&
      input.st_dev == output.st_dev && input.st_ino == output.st_ino) {
    std::fprintf(stderr, "%s: same file as the input\n", s.output->c_str());
    std::fclose(in);
    return 1;
  }
  std::FILE* out = std::fopen(cppServer ? s.output->c_str() : "/dev/null", "w");
  if (out == nullptr) {
    std::perror("");
    std::fclose(in);
    return 1;
  }
  if (cppServer) emitHeaderGuard(out, *s.output);
  std::string error;
  int parsed = IdlParse(in, *s.input, out, error);
  // A description that could not be read (a directory, an I/O error) must not pass for an
  // empty one.
  if (std::ferror(in)) {
    int readErrno = errno;
    std::fclose(in);
    std::fclose(out);
    if (cppServer) RemoveOutput(*s.output);
    errno = readErrno;
    std::perror("");
    return 1;
  }
  std::fclose(in);
  if (parsed != 0) {
    std::fputs(error.c_str(), stdout);
    std::fclose(out);
    return 1;
  }
  if (cppServer) {
    std::fputs("\n\n#endif\n", out);
    return CloseOutput(out, *s.output);
  }
  std::fclose(out);

  out = std::fopen(s.output->c_str(), "w");
  if (out == nullptr) {
    std::perror("");
    return 1;
  }
  if (*s.kel) {
    if (*s.server)
      emitKelServer(out);
    else
      emitKelClient(out);
  } else {
    emitHeaderGuard(out, *s.output);
    emitCppClient(out);
    std::fputs("\n#endif\n", out);
  }
  return CloseOutput(out, *s.output);
}

}  // namespace

int RpccMain(int argc, char** argv) {
  Settings settings;
  if (!ReadArguments(argc, argv, settings)) return usage(argc > 0 ? argv[0] : "zelrpcc");
  int status = Run(settings);
  RpcProgramReset();
  return status;
}
