// Thread numbers count thread objects from the start of the process, so this has a process of
// its own.
#include <gtest/gtest.h>

#include "cache/qcthread.h"

namespace {
namespace qcthread_first_test {

TEST(QCThreadNumber, FirstThreadObjectOfTheProcessIsNumberOne) {
  QCThread first(nullptr, nullptr, nullptr);
  QCThread second(nullptr, nullptr, nullptr);
  EXPECT_EQ(first.Number(), 1);
  EXPECT_EQ(second.Number(), 2);
  EXPECT_EQ(first.Start(1), 1);
  EXPECT_EQ(first.StartEventName(), "QCTHREAD_STARTING_1");
  first.Stop(1);
  EXPECT_EQ(first.State(), QCThread::kEnded);
}

}  // namespace qcthread_first_test
}  // namespace
