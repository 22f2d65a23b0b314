// Turning the window log off is for the rest of the run, so it has a process of its own.
#include <gtest/gtest.h>

#include <ostream>

#include "cache/qcmes.h"
#include "log_capture.h"

namespace {
namespace qcmes_disable_test {

// The count of a line folded before the log is turned off is its last line.
TEST(QCMesDisableLog, NoMessageReachesTheWindowAfterwards) {
  LineCapture lines;
  std::ostream window(&lines);
  QCMes::Init("", "QC", &window, nullptr);
  QCMes(0, 26019, "a").Log();
  QCMes(0, 26019, "a").Log();
  ASSERT_EQ(lines.Lines().size(), 1u);
  QCMes::DisableLog();
  ASSERT_EQ(lines.Lines().size(), 2u);
  QCMes(0, 26019, "b").Log();
  QCMes::Init("", "QC", &window, nullptr);
  QCMes(0, 26019, "c").Log();
  QCMes::Term();
  const std::vector<std::string> all = lines.Lines();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NE(all[1].find(all[0]), std::string::npos) << all[1];
}

}  // namespace qcmes_disable_test
}  // namespace
