// The shipped catalogue adm/NorvaTraducteur.MES against the translator's message list: every
// message the translator writes is there with as many text placeholders as it passes, and the
// file holds nothing else.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "session/ses.h"
#include "session/sesmsgs.h"

namespace {
namespace msg_shipped_test {

namespace {

const std::string kPath = std::string(NORVA_SOURCE_DIR) + "/adm/NorvaTraducteur.MES";

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

int SetOf(const char* className) {
  for (const MessageClass& c : kMessageClasses)
    if (std::string(c.name) == className) return c.number;
  return -1;
}

class ShippedCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    catalogue_ = MsgOpenCatalogue(kPath.c_str());
    ASSERT_GE(catalogue_, 0) << kPath;
  }
  void TearDown() override { MsgCloseCatalogue(catalogue_); }
  int catalogue_ = -1;
};

TEST_F(ShippedCatalogue, HoldsEveryListedMessageWithItsParameters) {
  for (const SesMessageSpec& m : SesMessageList()) {
    int set = SetOf(m.className);
    ASSERT_GT(set, 0) << m.className;
    // A message the catalogue lacks reads as the default text given.
    const std::string absent = "(absent)";
    std::string raw = MsgGetText(catalogue_, set, m.number, absent.c_str());
    SCOPED_TRACE(std::string(m.className) + " " + std::to_string(m.number) + ": " + raw);
    ASSERT_NE(raw, absent);
    EXPECT_EQ(CountOf(raw, "$A$"), m.params);
    EXPECT_EQ(CountOf(raw, "$I$") + CountOf(raw, "$R$") + CountOf(raw, "$D$"), 0);
    std::vector<std::string> params;
    for (int i = 1; i <= m.params; ++i) params.push_back("<P" + std::to_string(i) + ">");
    std::string text = MsgFormatText(catalogue_, set, m.number, " ", {}, {}, {}, params);
    for (const std::string& p : params) EXPECT_EQ(CountOf(text, p), 1) << text;
  }
}

TEST(ShippedCatalogueFile, HoldsOnlyListedMessagesOnceEach) {
  std::set<std::pair<int, int>> listed;
  for (const SesMessageSpec& m : SesMessageList())
    EXPECT_TRUE(listed.insert({SetOf(m.className), m.number}).second)
        << "listed twice: " << m.className << " " << m.number;

  std::ifstream in(kPath, std::ios::binary);
  ASSERT_TRUE(in) << kPath;
  std::set<std::pair<int, int>> seen;
  int set = -1;
  std::string line;
  while (std::getline(in, line)) {
    ASSERT_TRUE(line.empty() || line.back() != '\r') << "LF lines only: " << line;
    if (line.rfind("$set", 0) == 0) {
      set = std::stoi(line.substr(4));
      continue;
    }
    if (line.empty() || line[0] == '$') continue;
    ASSERT_NE(set, -1) << line;
    ASSERT_TRUE(line[0] >= '0' && line[0] <= '9') << line;
    std::size_t blank = line.find(' ');
    ASSERT_NE(blank, std::string::npos) << line;
    std::pair<int, int> key{set, std::stoi(line.substr(0, blank))};
    EXPECT_TRUE(seen.insert(key).second) << "twice in the file: " << line;
    EXPECT_TRUE(listed.count(key)) << "not written by the translator: " << line;
  }
}

TEST(ShippedCatalogueFile, IsLatin1Text) {
  std::ifstream in(kPath, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  // French texts carry accented letters as single Latin-1 bytes: no UTF-8 lead byte 0xC3.
  EXPECT_NE(text.find('\xE9'), std::string::npos);
  EXPECT_EQ(text.find('\xC3'), std::string::npos);
  for (unsigned char c : text) EXPECT_TRUE(c >= 0x20 || c == '\n') << int(c);
}

}  // namespace

}  // namespace msg_shipped_test
}  // namespace
