// What the programs tell a user whose terminal is UTF-8 (LANG=C.UTF-8, nothing else set), when
// they cannot start: a missing catalogue or language file, an unknown service, a port already
// taken, a working directory they cannot write. Each text must reach its stream as valid UTF-8,
// say where the file was looked for and carry the system's reason.
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace usermessages_test {

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Valid UTF-8: whole shortest sequences, no surrogate, nothing past U+10FFFF.
bool ValidUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return false;
      c = (c << 6) | (byte(i + k) & 0x3F);
    }
    const char32_t least = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// A TCP port of 127.0.0.1 held, listening, for the life of the object.
class TakenPort {
 public:
  TakenPort() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        listen(fd_, 1) == 0 && getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~TakenPort() {
    if (fd_ >= 0) close(fd_);
  }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The working directory a case runs in.
enum class Directory {
  kWritable,
  kReadOnly  // a read-only mount as root, a directory without write permission otherwise
};

struct Ran {
  int status = -1;    // -1 after a signal or a kill
  bool setUp = true;  // false when the read-only working directory could not be made
  std::string out;
  std::string err;
};

constexpr int kSetUpFailed = 125;

// Runs the program in `dir` with LANG=C.UTF-8 and no other locale variable, no display, and the
// variables given; a run over 60 s is killed.
Ran RunProgram(const std::string& program, const std::vector<std::string>& args,
               const fs::path& dir, Directory kind,
               const std::vector<std::pair<std::string, std::string>>& env) {
  const fs::path out = dir.parent_path() / "run.out";
  const fs::path err = dir.parent_path() / "run.err";
  const pid_t pid = fork();
  if (pid == 0) {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE", "TAVO_ADM", "DISPLAY",
                             "WAYLAND_DISPLAY"})
      unsetenv(name);
    setenv("LANG", "C.UTF-8", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
    if (kind == Directory::kReadOnly) {
      if (geteuid() == 0) {
        // A mount of this process alone, gone with it.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
          _exit(kSetUpFailed);
      } else if (chmod(dir.c_str(), 0555) != 0) {
        _exit(kSetUpFailed);
      }
    }
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  Ran ran;
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ran.setUp = ran.status != kSetUpFailed;
  ran.out = ReadFile(out);
  ran.err = ReadFile(err);
  chmod(dir.c_str(), 0755);
  return ran;
}

enum class Stream { kOut, kErr };

struct Case {
  const char* program;
  const char* situation;
  std::vector<std::string> args;
  Directory directory;
  // Extra variables; "@DIR" in a value stands for the working directory, "@PORT" for the taken
  // port, "@SERVICES" for a services file that names the service "taken" at that port.
  std::vector<std::pair<std::string, std::string>> env;
  Stream stream;
  // Texts the stream must hold, with the same stand-ins.
  std::vector<std::string> expected;
  int status;
};

std::string Substituted(std::string text, const fs::path& dir, int port, const fs::path& services) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"@DIR", dir.string()},
                                 {"@PORT", std::to_string(port)},
                                 {"@SERVICES", services.string()}}) {
    for (std::size_t at; (at = text.find(from)) != std::string::npos;)
      text.replace(at, from.size(), to);
  }
  return text;
}

std::string ProgramPath(const std::string& program) {
  if (program == "nvt_edigeo") return NVT_EDIGEO;
  if (program == "tv_cache") return TV_CACHE;
  if (program == "zelhubd") return ZELHUBD;
  return NV_UPSTREAM;
}

// The installed directory each program would look in, beside its own folder.
std::string InstalledAdm(const std::string& program) {
  return fs::canonical(fs::path(ProgramPath(program)).parent_path()).string() +
         "/../share/norva/adm";
}

// The translator's reason, in the catalogue's French, as a UTF-8 terminal shows it.
std::string ReadOnlyReason() {
  return geteuid() == 0 ? "syst\xC3\xA8me de fichiers en lecture seule"
                        : "permission refus\xC3\xA9"
                          "e";
}

TEST(UserMessages, ReachAUtf8TerminalWithThePlacesLookedInAndTheSystemsReason) {
  const std::string sampleArgs[] = {"-s", "AE", "-p", "m", "-e", "E1", "-l", "LOT001", "-a", "b"};
  const std::vector<std::string> nvtArgs(std::begin(sampleArgs), std::end(sampleArgs));
  const std::string adm = NORVA_SOURCE_DIR "/adm";
  // clang-format off
  const std::vector<Case> cases = {
      {"nvt_edigeo", "missing catalogue, TAVO_ADM unset", nvtArgs, Directory::kWritable, {},
       Stream::kOut,
       {"Impossible d'ouvrir le fichier de messages <NorvaTraducteur.MES> !",
        "Cherch\xC3\xA9 dans : @DIR/NorvaTraducteur.MES, " + InstalledAdm("nvt_edigeo") +
            "/NorvaTraducteur.MES ; TAVO_ADM, absente ou vide, nomme le r\xC3\xA9pertoire o\xC3\xB9"
            " chercher d'abord."},
       255},
      {"nvt_edigeo", "missing catalogue, TAVO_ADM set", nvtArgs, Directory::kWritable,
       {{"TAVO_ADM", "@DIR/adm"}}, Stream::kOut,
       {"Cherch\xC3\xA9 dans : @DIR/adm/NorvaTraducteur.MES (le r\xC3\xA9pertoire que nomme "
        "TAVO_ADM)."},
       255},
      {"nvt_edigeo", "working directory it cannot write", nvtArgs, Directory::kReadOnly,
       {{"TAVO_ADM", adm}}, Stream::kErr,
       {"Impossible de cr\xC3\xA9" "er le fichier journal <init_echange.err>. (" +
        ReadOnlyReason() + ")"},
       255},
      {"tv_cache", "missing language file", {"/s", "taken"}, Directory::kWritable,
       {{"NORVA_SERVICES_FILE", "@SERVICES"}}, Stream::kErr,
       {"Impossible de charger le fichier tv_cacheFR.res",
        "Cherch\xC3\xA9 dans : @DIR/tv_cacheFR.res, " + InstalledAdm("tv_cache") +
            "/tv_cacheFR.res ; TAVO_ADM"},
       1},
      {"tv_cache", "unknown service", {"/s", "nosuchservice"}, Directory::kWritable,
       {{"TAVO_ADM", adm}, {"NORVA_SERVICES_FILE", "@SERVICES"}, {"TMPDIR", "@DIR"}},
       Stream::kErr, {"Service d'\xC3\xA9" "coute <nosuchservice> inconnu."}, 1},
      {"tv_cache", "port taken", {"/s", "taken"}, Directory::kWritable,
       {{"TAVO_ADM", adm}, {"NORVA_SERVICES_FILE", "@SERVICES"}, {"TMPDIR", "@DIR"}},
       Stream::kErr,
       {"Service <taken> : attachement du socket d'\xC3\xA9" "coute \xC3\xA0 127.0.0.1 port @PORT "
        "impossible (erreur " + std::to_string(EADDRINUSE) + " : " + std::strerror(EADDRINUSE) + ")."},
       1},
      {"zelhubd", "port taken", {"-master", "-start", "-port", "@PORT"}, Directory::kWritable,
       {{"XDG_CONFIG_HOME", "@DIR"}, {"HOME", "@DIR"}}, Stream::kErr,
       {std::string("MasterConnectionD cannot listen on 0.0.0.0:@PORT: ") + std::strerror(EADDRINUSE),
        std::string("check if another <zelhubd> is running: ") + std::strerror(EADDRINUSE)}, 1},
      {"nv_upstream", "port taken", {"-b", "@DIR/base.sqlite", "-c", "-p", "@PORT"},
       Directory::kWritable, {}, Stream::kErr,
       {std::string("nv_upstream: cannot listen on 127.0.0.1 port @PORT: ") +
        std::strerror(EADDRINUSE)}, 1},
  };
  // clang-format on
  const fs::path root = fs::temp_directory_path() / ("usermessages_" + std::to_string(getpid()));
  for (const Case& c : cases) {
    const std::string what = std::string(c.program) + ", " + c.situation;
    SCOPED_TRACE(what);
    fs::remove_all(root);
    const fs::path dir = root / "work";
    fs::create_directories(dir);
    TakenPort taken;
    ASSERT_GT(taken.Port(), 0);
    const fs::path services = root / "services";
    std::ofstream(services) << "taken " << taken.Port() << "/tcp 127.0.0.1\n";
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(Substituted(a, dir, taken.Port(), services));
    std::vector<std::pair<std::string, std::string>> env;
    for (const auto& [name, value] : c.env)
      env.emplace_back(name, Substituted(value, dir, taken.Port(), services));

    const Ran ran = RunProgram(ProgramPath(c.program), args, dir, c.directory, env);
    if (!ran.setUp) {
      std::cout << "[ SKIPPED  ] " << what
                << ": this machine lets the test make no read-only working directory\n";
      continue;
    }
    const std::string& stream = c.stream == Stream::kOut ? ran.out : ran.err;
    EXPECT_EQ(ran.status, c.status) << "out:\n" << ran.out << "err:\n" << ran.err;
    EXPECT_TRUE(ValidUtf8(ran.out)) << ran.out;
    EXPECT_TRUE(ValidUtf8(ran.err)) << ran.err;
    for (const std::string& text : c.expected) {
      const std::string wanted = Substituted(text, dir, taken.Port(), services);
      EXPECT_NE(stream.find(wanted), std::string::npos) << "wanted: " << wanted << "\nout:\n"
                                                        << ran.out << "err:\n"
                                                        << ran.err;
    }
  }
  fs::remove_all(root);
}

}  // namespace

}  // namespace usermessages_test
}  // namespace
