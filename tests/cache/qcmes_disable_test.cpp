// Turning the window log off is for the rest of the run, so it has a process of its own.
#include <gtest/gtest.h>

#include <ostream>

#include "cache/qcmes.h"
#include "log_capture.h"

TEST(QCMesDisableLog, NoMessageReachesTheWindowAfterwards) {
  LineCapture lines;
  std::ostream window(&lines);
  QCMes::Init("", "QC", &window, nullptr);
  QCMes(0, 26019, "a").Log();
  ASSERT_EQ(lines.Lines().size(), 1u);
  QCMes::DisableLog();
  QCMes(0, 26019, "b").Log();
  QCMes::Init("", "QC", &window, nullptr);
  QCMes(0, 26019, "c").Log();
  EXPECT_EQ(lines.Lines().size(), 1u);
  QCMes::Term();
}
