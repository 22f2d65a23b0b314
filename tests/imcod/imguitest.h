// Test helpers for the windows of NvImCod: one QApplication per test program (offscreen unless
// told otherwise), a driver that acts on the modal windows as they open so that no test blocks
// on a dialog or a message box, and bounded waits that keep the event loop turning.
#pragma once

#include <gtest/gtest.h>

#include "tests/qt/modal_driver.h"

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

using ::ModalDriver;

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
