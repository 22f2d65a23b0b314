// Test helpers for the windows of tv_cache: one QApplication per test program (offscreen unless
// told otherwise), a driver that answers the modal windows as they open so that no test blocks on
// a box, a scratch directory with a services file of the test's own naming a free port of
// 127.0.0.1, and the log pane's lines.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/qt/modal_driver.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cache/qcservices.h"
#include "session_fixture.h"

namespace qcguitest {

namespace fs = std::filesystem;

inline const std::string kAdm = std::string(NORVA_SOURCE_DIR) + "/adm";
constexpr int kWaitMs = 10000;

using ::ModalDriver;

// A scratch directory that is the temporary directory (TMPDIR) for its life, so that the file
// log goes there, holding a services file, read by the cache server, with one service on a free
// port of 127.0.0.1.
class Scratch {
 public:
  explicit Scratch(const std::string& service)
      : dir_(fs::temp_directory_path() / ("qcgui_" + std::to_string(getpid()) + "_" + service)),
        port_(cachetest::FreePort()) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "services") << service << " " << port_ << "/tcp 127.0.0.1\n";
    QCServicesSetFile((dir_ / "services").string());
    setenv("TMPDIR", dir_.c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
  }
  ~Scratch() {
    unsetenv("TMPDIR");
    fs::remove_all(dir_);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const fs::path& Dir() const { return dir_; }
  int Port() const { return port_; }

 private:
  fs::path dir_;
  int port_;
};

// Turns the event loop until done() holds or the time is up; whether it holds.
template <class Done>
bool WaitUntil(Done done, int limitMs = kWaitMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limitMs) return false;
    QTest::qWait(5);
  }
  return true;
}

// Whether a client connects to the port of 127.0.0.1.
inline bool Connects(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

inline QPlainTextEdit* Pane(QWidget* dialog) {
  return dialog->findChild<QPlainTextEdit*>("logPane");
}

inline QStringList PaneLines(QWidget* dialog) {
  const QString text = Pane(dialog)->toPlainText();
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

inline QString Latin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace qcguitest
