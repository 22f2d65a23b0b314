// Drives the modal windows of a test as they open, so that no test blocks on a dialog or a
// message box: the test says what to do with each one; one still open after the time limit is
// a failure and is closed, so that the test goes on. Shared by the window tests of the programs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

// Calls act with the active modal window every few milliseconds while it lives.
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
