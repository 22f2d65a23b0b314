// A real X server for the tests of the window programs: Xvfb on a display number of its own
// choosing, started with an authority file that holds a fresh cookie, so that it refuses a
// client without that cookie as a desktop's server does after "su". Where Xvfb is not installed,
// ok() is false and the test says it skipped those cases. Ended with SIGTERM when the object
// goes; its files are removed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace xvfb {

// One authority file record: family, address, display number, protocol name and data, each
// counted by a big-endian 16-bit length.
inline std::string AuthorityRecord(std::uint16_t family, const std::string& address,
                                   const std::string& number, const std::string& name,
                                   const std::string& data) {
  std::string record;
  const auto put16 = [&](std::size_t v) {
    record += static_cast<char>((v >> 8) & 0xFF);
    record += static_cast<char>(v & 0xFF);
  };
  put16(family);
  for (const std::string* field : {&address, &number, &name, &data}) {
    put16(field->size());
    record += *field;
  }
  return record;
}

inline std::string HostName() {
  char host[HOST_NAME_MAX + 1] = "";
  gethostname(host, sizeof host);
  host[HOST_NAME_MAX] = '\0';
  return host;
}

class Server {
 public:
  // Files go in dir, made when missing. Without its authority file the server would take every
  // client: then it is not started.
  explicit Server(const std::filesystem::path& dir) : authority_(dir / "xvfb.auth") {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::random_device random;
    for (int i = 0; i < 16; ++i) cookie_ += static_cast<char>(random() & 0xFF);
    // The entry is the one "xauth add" writes: this host's name as a local address; it is given
    // its number once the server has taken one.
    int number[2];
    if (pipe2(number, O_CLOEXEC) != 0) return;
    std::ofstream wild(authority_, std::ios::binary);
    wild << AuthorityRecord(65535, "", "", "MIT-MAGIC-COOKIE-1", cookie_);
    wild.close();
    if (!wild) {
      close(number[0]);
      close(number[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      const std::string fd = std::to_string(number[1]);
      fcntl(number[1], F_SETFD, 0);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-auth", authority_.c_str(), "-nolisten",
             "tcp", "-noreset", "-screen", "0", "640x480x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(number[1]);
    std::string told;
    char c;
    pollfd p{number[0], POLLIN, 0};
    while (poll(&p, 1, 20000) == 1 && read(number[0], &c, 1) == 1 && c != '\n') told += c;
    close(number[0]);
    if (told.empty()) return;
    name_ = ":" + told;
    std::ofstream(authority_, std::ios::binary | std::ios::trunc)
        << AuthorityRecord(256, HostName(), told, "MIT-MAGIC-COOKIE-1", cookie_);
  }
  ~Server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove(authority_, ec);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool ok() const { return !name_.empty(); }
  const std::string& name() const { return name_; }
  // The authority file holding the server's cookie.
  std::string authority() const { return authority_.string(); }

 private:
  std::filesystem::path authority_;
  std::string cookie_;
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace xvfb
