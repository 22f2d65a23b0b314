// The tests' regular expressions (tests/support/pattern.h): a text that does not match fails the
// check that uses it, and the groups are the ones std::regex gives.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/pattern.h"

namespace {
namespace textpattern_test {

namespace {

using textpattern::Pattern;
using Groups = std::vector<std::string>;

TEST(TextPattern, MatchesTheWholeTextOnly) {
  struct Case {
    const char* expression;
    const char* text;
    bool whole;
    bool found;
  };
  const Case cases[] = {
      {"[0-9]{4}", "2026", true, true},
      {"[0-9]{4}", "x2026", false, true},
      {"[0-9]{4}", "202", false, false},
      {"(^|\n)listening on", "started\nlistening on 5000", false, true},
      {"(^|\n)listening on", "not listening on", false, false},
      {"tv_cache \\(Norva\\) [0-9]+\\.[0-9]+\\.[0-9]+\n", "tv_cache (Norva) 1.5.1\n", true, true},
      {"tv_cache \\(Norva\\) [0-9]+\\.[0-9]+\\.[0-9]+\n", "tv_cache (Norva) 1.5\n", false, false},
  };
  for (const Case& c : cases) {
    const Pattern pattern(c.expression);
    EXPECT_EQ(pattern.Matches(c.text), c.whole) << c.expression << " on " << c.text;
    EXPECT_EQ(pattern.Match(c.text).has_value(), c.whole) << c.expression << " on " << c.text;
    EXPECT_EQ(pattern.Finds(c.text), c.found) << c.expression << " on " << c.text;
  }
}

TEST(TextPattern, GivesTheGroupsOfAMatchAndOfEachFound) {
  const Pattern dated("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d (.+)");
  EXPECT_EQ(dated.Match("2026-12-18 03:40:00 server started"),
            std::optional<Groups>({"2026-12-18 03:40:00 server started", "server started"}));
  EXPECT_EQ(dated.Match("server started"), std::nullopt);

  const Pattern numbered("(\\w+) = (\\d+);");
  EXPECT_EQ(numbered.FindAll("add = 3; reset = 4; clear = x;"),
            (std::vector<Groups>{{"add = 3;", "add", "3"}, {"reset = 4;", "reset", "4"}}));
  EXPECT_TRUE(numbered.FindAll("none here").empty());
}

TEST(TextPattern, AnExpressionThatDoesNotParseIsRefused) {
  EXPECT_THROW(Pattern("(unclosed"), std::exception);
}

}  // namespace

}  // namespace textpattern_test
}  // namespace
