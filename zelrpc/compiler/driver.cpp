// zelrpcc driver.
#include "zelrpc/compiler/driver.h"

#include "zelrpc/compiler/cppgen.h"
#include "zelrpc/compiler/idl.h"
#include "zelrpc/compiler/kelgen.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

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

/* Reports an I/O failure: the file it concerns and the system's reason for errno. */
void ReportFile(const std::string& path) {
  std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(errno));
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

/* An output written under a temporary name beside its destination and renamed over it only
   when whole, so that a failed run leaves no output and never truncates an earlier one. A
   destination that is no regular file (a device) is written in place. */
class Output {
 public:
  explicit Output(std::string path) : path_(std::move(path)) {}
  ~Output() { abandon(); }

  std::FILE* open() {
    struct stat status;
    if (stat(path_.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
      file_ = std::fopen(path_.c_str(), "w");
      return file_;
    }
    temporary_ = path_ + ".XXXXXX";
    int fd = mkstemp(temporary_.data());
    if (fd == -1) {
      temporary_.clear();
      return nullptr;
    }
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    file_ = fdopen(fd, "w");
    if (file_ == nullptr) ::close(fd);
    return file_;
  }
  /* Closes and puts the output in place; a failed write is reported like an unopenable file. */
  int commit() {
    bool failed = std::ferror(file_) != 0;
    int savedErrno = errno;
    if (std::fclose(file_) != 0 && !failed) {
      failed = true;
      savedErrno = errno;
    }
    file_ = nullptr;
    if (!failed && !temporary_.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
      failed = true;
      savedErrno = errno;
    }
    if (!failed) temporary_.clear();
    if (!failed) return 0;
    errno = savedErrno;
    ReportFile(path_);
    abandon();
    return 1;
  }
  void abandon() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
  }

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
};

int Run(const Settings& s) {
  RpcProgram& program = RpcProgramState();
  program.kelEnglish = s.english.value_or(false);
  program.connected = s.connected.value_or(true);
  bool cppServer = !*s.kel && *s.server;

  std::FILE* in = std::fopen(s.input->c_str(), "r");
  if (in == nullptr) {
    ReportFile(*s.input);
    return 1;
  }
  // An output named like its description would replace the user's description.
  struct stat input, existing;
  if (fstat(fileno(in), &input) == 0 && stat(s.output->c_str(), &existing) == 0 &&
      input.st_dev == existing.st_dev && input.st_ino == existing.st_ino) {
    std::fputs(UserText(*s.output + ": same file as the input\n").c_str(), stderr);
    std::fclose(in);
    return 1;
  }
  Output output(*s.output);
  std::FILE* out = cppServer ? output.open() : std::fopen("/dev/null", "w");
  if (out == nullptr) {
    ReportFile(cppServer ? *s.output : std::string("/dev/null"));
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
    if (!cppServer) std::fclose(out);
    errno = readErrno;
    ReportFile(*s.input);
    return 1;
  }
  std::fclose(in);
  if (parsed != 0) {
    // The description's own text may be quoted: the terminal gets it in the user's charset.
    std::fputs(UserText(error).c_str(), stdout);
    if (!cppServer) std::fclose(out);
    return 1;
  }
  if (cppServer) {
    std::fputs("\n\n#endif\n", out);
    return output.commit();
  }
  std::fclose(out);

  out = output.open();
  if (out == nullptr) {
    ReportFile(*s.output);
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
  return output.commit();
}

}  // namespace

int RpccMain(int argc, char** argv) {
  Settings settings;
  if (!ReadArguments(argc, argv, settings)) return usage(argc > 0 ? argv[0] : "zelrpcc");
  int status = Run(settings);
  RpcProgramReset();
  return status;
}
