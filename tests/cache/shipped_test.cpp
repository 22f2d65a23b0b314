// The shipped files adm/TavoCache.mes, adm/tv_cacheFR.res and adm/tv_cacheEN.res against the
// cache server's message list: every message it issues has its catalogue line with one
// placeholder per argument, the files hold nothing else, and both languages hold every string.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cache/qcmes.h"
#include "cache/qcmeslist.h"
#include "cache/qcres.h"
#include "platform/platform.h"

namespace {
namespace shipped_test {

namespace {

const std::string kAdm = std::string(NORVA_SOURCE_DIR) + "/adm/";
const std::string kCatalogue = kAdm + "TavoCache.mes";

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ShippedCacheCatalogue, HoldsEveryMessageWithOnePlaceholderPerArgument) {
  QCResUnload();
  QCMes::Init(kCatalogue.c_str(), "QC", nullptr, nullptr);
  const int catalogue = MsgCurrentCatalogue();
  ASSERT_GE(catalogue, 0) << kCatalogue;
  for (const QCMesSpec& m : QCMesList()) {
    const std::string arguments = m.arguments;
    const std::string raw = MsgGetText(catalogue, 0, m.number, " ");
    SCOPED_TRACE(std::to_string(m.number) + ": " + raw);
    ASSERT_EQ(raw.find("Err: Message"), std::string::npos);
    EXPECT_EQ(CountOf(raw, "$A$"), CountOf(arguments, "A"));
    EXPECT_EQ(CountOf(raw, "$I$"), CountOf(arguments, "I"));
    EXPECT_EQ(CountOf(raw, "$D$") + CountOf(raw, "$R$"), 0);
    EXPECT_EQ(CountOf(raw, "%"), 0);

    std::vector<std::string> texts;
    std::vector<int> numbers;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      texts.push_back("<T" + std::to_string(i) + ">");
      numbers.push_back(900001 + static_cast<int>(i));
    }
    std::vector<QCMesArg> args;
    for (std::size_t i = 0; i < arguments.size(); ++i)
      args.push_back(arguments[i] == 'A' ? QCMesArg(texts[i]) : QCMesArg(numbers[i]));
    const std::string text =
        QCMes::FormatArgs(QCMes::ConvertPlaceholders(raw), std::span<const QCMesArg>(args));
    for (std::size_t i = 0; i < arguments.size(); ++i)
      EXPECT_EQ(CountOf(text, arguments[i] == 'A' ? texts[i] : std::to_string(numbers[i])), 1)
          << text;
  }
  QCMes::Term();
}

TEST(ShippedCacheCatalogue, HoldsOnlyListedMessagesOnceEach) {
  std::set<int> listed;
  for (const QCMesSpec& m : QCMesList())
    EXPECT_TRUE(listed.insert(m.number).second) << "listed twice: " << m.number;
  std::ifstream in(kCatalogue, std::ios::binary);
  ASSERT_TRUE(in) << kCatalogue;
  std::set<int> seen;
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
    const std::size_t blank = line.find(' ');
    ASSERT_NE(blank, std::string::npos) << line;
    const int number = std::stoi(line.substr(0, blank));
    ASSERT_LT(number, 1000) << line;
    const int key = set * 1000 + number;
    EXPECT_TRUE(seen.insert(key).second) << "twice in the file: " << line;
    EXPECT_TRUE(listed.count(key)) << "not issued by the cache server: " << line;
  }
  EXPECT_EQ(seen, listed);
}

TEST(ShippedCacheResources, BothLanguagesHoldEveryString) {
  for (const char* name : {"tv_cacheFR.res", "tv_cacheEN.res"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(QCResLoad(kAdm + name));
    for (int id : {kQCResSocketStartup, kQCResTrayTip, kQCResStopQuestion, kQCResDefaultMessage})
      EXPECT_NE(QCResString(id), "") << id;
    const std::string format = QCResString(kQCResDefaultMessage);
    EXPECT_EQ(CountOf(format, "%"), 1) << format;
    EXPECT_EQ(CountOf(format, "%d"), 1) << format;
    EXPECT_EQ(QCMes(1, 26099).Text().find("26099") != std::string::npos, true);
  }
  QCResUnload();
}

TEST(ShippedCacheResources, FrenchFilesAreLatin1Text) {
  for (const char* name : {"TavoCache.mes", "tv_cacheFR.res"}) {
    const std::string text = ReadAll(kAdm + name);
    EXPECT_NE(text.find('\xE9'), std::string::npos) << name;
    EXPECT_EQ(text.find('\xC3'), std::string::npos) << name;
    for (unsigned char c : text) EXPECT_TRUE(c >= 0x20 || c == '\n' || c == '\t') << name << int(c);
  }
}

TEST(QCRes, RefusesAFileThatIsNotNumberTabText) {
  const std::string path = ::testing::TempDir() + "qcres_bad.res";
  const struct {
    const char* content;
    bool loads;
  } cases[] = {
      {"# comment\n\n7\tseven\r\n8\t\n", true},
      {"7 seven\n", false},
      {"x7\tseven\n", false},
      {"7x\tseven\n", false},
  };
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary) << c.content;
    EXPECT_EQ(QCResLoad(path), c.loads) << c.content;
    if (c.loads) {
      EXPECT_EQ(QCResString(7), "seven");
      EXPECT_EQ(QCResString(8), "");
      EXPECT_EQ(QCResString(9), "");
    } else {
      EXPECT_EQ(QCResString(7), "");
    }
  }
  EXPECT_FALSE(QCResLoad(path + ".missing"));
  std::remove(path.c_str());
}

}  // namespace

}  // namespace shipped_test
}  // namespace
