// The builder's message table, which is searched by number: it must stay sorted, and every
// text must read as an operation and a reason.
#include <gtest/gtest.h>

#include <cstring>

#include "edigeo/edimsg.h"

namespace {
namespace builder_message_test {

TEST(BuilderMessages, TableIsSortedAndEveryTextHasOperationAndReason) {
  ASSERT_GT(EdiMessageCount, 0u);
  for (std::size_t i = 0; i < EdiMessageCount; ++i) {
    const EdiMessage& entry = EdiMessageTable[i];
    SCOPED_TRACE(entry.number);
    if (i > 0) {
      EXPECT_LT(EdiMessageTable[i - 1].number, entry.number);
    }
    EXPECT_GE(entry.number, 1);
    EXPECT_LT(entry.number, 1206);  // the field layer's numbers follow
    EXPECT_NE(std::strchr(entry.text, '\n'), nullptr);
    EXPECT_EQ(EdiMessageText(entry.number), entry.text);
  }
}

TEST(BuilderMessages, UnusedNumbersHaveNoText) {
  for (int number : {0, 22, 23, 34, 92, 214, 1071, 1206}) {
    EXPECT_EQ(EdiMessageText(number), nullptr) << number;
  }
}

}  // namespace builder_message_test
}  // namespace
