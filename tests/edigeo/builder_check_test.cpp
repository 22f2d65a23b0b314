// The builder's range checks, at the edges of what each accepts.
#include <gtest/gtest.h>

#include "edigeo/edicheck.h"
#include "edigeo/edigeo.h"

namespace {
namespace builder_check_test {

TEST(BuilderRangeChecks, NamesAreExactLengthCapitalsAndDigits) {
  struct Case {
    const char* text;
    int length;
    int accepted;
  };
  for (Case c : {Case{"E1", 2, 1}, Case{"LOT001", 6, 1}, Case{"E", 2, 0}, Case{"E12", 2, 0},
                 Case{"e1", 2, 0}, Case{"E_", 2, 0},
                 Case{"\xC9"
                      "1",
                      2, 0},
                 Case{"", 0, 1}, Case{nullptr, 2, 0}}) {
    EXPECT_EQ(EdiCheckName(c.text, c.length), c.accepted) << (c.text ? c.text : "(none)");
  }
}

TEST(BuilderRangeChecks, EnumeratedValuesAcceptTheirRangeOnly) {
  struct Case {
    int (*check)(int);
    int low, high;
  };
  for (Case c : {Case{EdiCheckReferenceType, 1, 3}, Case{EdiCheckDimension, 2, 3},
                 Case{EdiCheckOneOrTwo, 1, 2}, Case{EdiCheckUpdateType, 0, 3},
                 Case{EdiCheckObjectKind, 1, 4}, Case{EdiCheckRelationKind, 1, 9},
                 Case{EdiCheckElementType, 1, 5}}) {
    EXPECT_EQ(c.check(c.low - 1), 0);
    EXPECT_EQ(c.check(c.low), 1);
    EXPECT_EQ(c.check(c.high), 1);
    EXPECT_EQ(c.check(c.high + 1), 0);
  }
  EXPECT_TRUE(EdiCheckCategory('G') && EdiCheckCategory('P'));
  EXPECT_FALSE(EdiCheckCategory('g') || EdiCheckCategory('?'));
  EXPECT_TRUE(EdiCheckSense('M') && EdiCheckSense('P'));
  EXPECT_FALSE(EdiCheckSense('?') || EdiCheckSense('m'));
}

}  // namespace builder_check_test
}  // namespace
