// The cache server's settings from its command line, the language file it chooses and the log
// pane's text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cache/qclogbuf.h"
#include "cache/cache.h"

namespace {
namespace qcparams_test {

namespace {

struct Settings {
  std::string service, base, user, password, language;
  bool operator==(const Settings&) const = default;
};

Settings Parse(std::vector<const char*> args) {
  QCParams::Reset();
  args.insert(args.begin(), "tv_cache");
  QCCommandLineInfo info;
  info.ParseCommandLine(static_cast<int>(args.size()), args.data());
  return {QCParams::GetService(), QCParams::GetBase(), QCParams::GetUser(), QCParams::GetPassword(),
          QCParams::GetLanguage()};
}

}  // namespace

TEST(CacheSettings, CommandLineFillsTheRecordLetterByLetter) {
  struct Case {
    const char* what;
    std::vector<const char*> args;
    Settings expected;
  };
  const Settings defaults{"tavocache", "test7", "system", "", "FR"};
  // clang-format off
  const std::vector<Case> cases = {
      {"no parameters", {}, defaults},
      {"service and language", {"/s", "cache2", "/l", "en"}, {"cache2", "test7", "system", "", "EN"}},
      {"dash switches", {"-b", "base9", "-u", "marie", "-p", "secret"}, {"tavocache", "base9", "marie", "secret", "FR"}},
      {"upper-case letter is dropped", {"/L", "en"}, defaults},
      {"lone trailing switch", {"/s"}, defaults},
      {"unknown letter drops its value", {"/x", "y", "/s", "z"}, {"z", "test7", "system", "", "FR"}},
      {"first character names the letter", {"/service", "named"}, {"named", "test7", "system", "", "FR"}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(Parse(c.args), c.expected) << c.what;
  QCParams::Reset();
}

TEST(CacheSettings, TimesThatAreNotWholeSecondsAreRefused) {
  const struct {
    std::vector<const char*> args;
    bool refused;
    int login;
    int idle;
  } cases[] = {
      {{"/t", "5", "/i", "0"}, false, 5, 0},
      {{"-i", "120"}, false, 30, 120},
      {{"/t", "0"}, true, 30, 0},
      {{"/t", "abc"}, true, 30, 0},
      {{"/i", "12s"}, true, 30, 0},
      {{"/i", "99999999999"}, true, 30, 0},
      {{"/s", "cache2", "/t"}, true, 30, 0},
      {{"/i"}, true, 30, 0},
      // The other letters keep their lenient reading.
      {{"/x", "y", "/s"}, false, 30, 0},
  };
  for (const auto& c : cases) {
    QCParams::Reset();
    std::vector<const char*> argv = c.args;
    argv.insert(argv.begin(), "tv_cache");
    QCCommandLineInfo info;
    info.ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(info.Refused(), c.refused) << c.args.back();
    EXPECT_EQ(QCParams::GetLoginTimeout(), c.login) << c.args.back();
    EXPECT_EQ(QCParams::GetIdleTimeout(), c.idle) << c.args.back();
  }
  QCParams::Reset();
}

TEST(CacheSettings, LanguageChoosesTheResourceFile) {
  EXPECT_EQ(QCLanguageFileFor("EN").name, "tv_cacheEN.res");
  EXPECT_EQ(QCLanguageFileFor("EN").failure, "Unable to load file tv_cacheEN.res");
  for (const char* other : {"FR", "", "DE", "en"}) {
    EXPECT_EQ(QCLanguageFileFor(other).name, "tv_cacheFR.res") << other;
    EXPECT_EQ(QCLanguageFileFor(other).failure, "Impossible de charger le fichier tv_cacheFR.res")
        << other;
  }
}

TEST(CacheLogPane, EachBatchIsOneLineWithoutTrailingBlanks) {
  std::string pane;
  QCLogStreamBuf buf([&](const std::string& batch) { pane = QCLogAppend(pane, batch); });
  std::ostream log(&buf);
  log << "premier message   " << std::flush;
  EXPECT_EQ(pane, "premier message");
  log << "second" << std::flush;
  log << "troisieme  " << std::flush;
  EXPECT_EQ(pane, "premier message\r\nsecond\r\ntroisieme");
}

TEST(CacheLogPane, LongTextOverflowsIntoMoreBatches) {
  std::vector<std::string> batches;
  QCLogStreamBuf buf([&](const std::string& batch) { batches.push_back(batch); });
  std::ostream log(&buf);
  log << std::string(3000, 'x') << std::flush;
  std::string joined;
  for (const std::string& b : batches) joined += b;
  EXPECT_EQ(joined, std::string(3000, 'x'));
  EXPECT_GE(batches.size(), 2u);
}

}  // namespace qcparams_test
}  // namespace
