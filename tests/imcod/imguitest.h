// Test helpers for the windows of NvImCod: one QApplication per test program (offscreen unless
// told otherwise), a driver that acts on the modal windows as they open so that no test blocks
// on a dialog or a message box, and bounded waits that keep the event loop turning.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "imcod/gui/imres.h"

namespace imguitest {

inline const std::string kAdm = std::string(NORVA_SOURCE_DIR) + "/adm/";

// Calls act with the active modal window every few milliseconds while it lives; a modal window
// still open after the time limit is a failure and is closed, so that the test goes on.
class ModalDriver {
 public:
  explicit ModalDriver(std::function<void(QWidget*)> act, int limitMs = 60000)
      : act_(std::move(act)), limitMs_(limitMs) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(5);
    clock_.start();
  }

  // Class names of the modal windows met, in the order they opened.
  std::vector<std::string> seen;

 private:
  void Tick() {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr) return;
    if (w != last_.data()) {
      last_ = w;
      seen.push_back(w->metaObject()->className());
    }
    if (clock_.elapsed() > limitMs_) {
      ADD_FAILURE() << "modal window " << w->metaObject()->className() << " still open";
      if (auto* d = qobject_cast<QDialog*>(w)) {
        d->reject();
      } else {
        w->close();
      }
      return;
    }
    act_(w);
  }

  std::function<void(QWidget*)> act_;
  int limitMs_;
  QTimer timer_;
  QElapsedTimer clock_;
  QPointer<QWidget> last_;
};

// Turns the event loop until done() holds or the time is up; whether it holds.
template <class Done>
bool WaitUntil(Done done, int limitMs = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limitMs) return false;
    QTest::qWait(5);
  }
  return true;
}

}  // namespace imguitest

// One QApplication for the whole program, created before any test runs.
#define IMGUI_TEST_MAIN()                                                       \
  int main(int argc, char** argv) {                                            \
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))                          \
      qputenv("QT_QPA_PLATFORM", "offscreen");                                  \
    QApplication app(argc, argv);                                               \
    ::testing::InitGoogleTest(&argc, argv);                                     \
    return RUN_ALL_TESTS();                                                     \
  }
