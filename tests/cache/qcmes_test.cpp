// Cache server messages: placeholder conversion, argument formatting, catalogue and default
// texts, the two logs and the one lock that keeps concurrent sessions' lines whole.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cache/qcmes.h"
#include "cache/qcmsg.h"
#include "cache/qcres.h"
#include "log_capture.h"
#include "platform/platform.h"

namespace {
namespace qcmes_test {

namespace {

namespace fs = std::filesystem;

const std::string kFrenchRes = std::string(NORVA_SOURCE_DIR) + "/adm/tv_cacheFR.res";

// A catalogue written for the test: line 18 of set 0 and lines of set 26.
class MessageCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() /
            ("qcmes_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".mes");
    std::ofstream out(path_, std::ios::binary);
    out << "$set 0\n"
           "18 Objet $I$ r\xE9serv\xE9.\n"
           "$set 26\n"
           "3 Service $A$ ($A$) port $I$ $A$\n"
           "21 Client $A$ sur $A$ ($A$)\r\n"
           "30 \xC9"
           "chelle $D$ / $R$\n";
    out.close();
    ASSERT_TRUE(QCResLoad(kFrenchRes));
    QCMes::Init(path_.c_str(), "QC", &window_, &file_);
  }
  void TearDown() override {
    QCMes::Term();
    QCResUnload();
    fs::remove(path_);
  }

  fs::path path_;
  LineCapture windowLines_;
  std::ostream window_{&windowLines_};
  std::ostringstream file_;
};

TEST(QCMesPlaceholders, ConvertToPrintfConversions) {
  const struct {
    const char* text;
    const char* converted;
  } cases[] = {
      {"Objet $I$ de $A$", "Objet %d de %s"},
      {"$R$ et $D$", "%f et %f"},
      {"$A$$I$", "%s%d"},
      {"prix 5$ net", "prix 5$ net"},
      {"$X$ reste", "$X$ reste"},
      {"$$A$", "$%s"},
      {"$Ax$ y", "$Ax y"},    // the "$" after x goes with the broken placeholder
      {"$Ix $A$", "$Ix A$"},  // ... even when it opens a placeholder
      {"$I", "$I"},
      {"fin $", "fin $"},
      {"", ""},
      {"100 % net", "100 % net"},
  };
  for (const auto& c : cases) EXPECT_EQ(QCMes::ConvertPlaceholders(c.text), c.converted) << c.text;
}

TEST(QCMesFormat, EachConversionTakesTheNextArgument) {
  const std::vector<QCMesArg> three = {QCMesArg("abc"), QCMesArg(-7), QCMesArg(2.5)};
  const struct {
    const char* format;
    std::size_t arguments;
    const char* text;
  } cases[] = {
      {"%s|%d|%f", 3, "abc|-7|2.500000"},
      {"%s|%i", 2, "abc|-7"},
      {"%s|%d|%f", 1, "abc||"},  // conversions past the arguments write nothing
      {"%s", 3, "abc"},          // arguments past the conversions are left out
      {"100%% de %s", 1, "100% de abc"},
      {"%x %5d %", 3, "%x %5d %"},  // anything else stays as written
      {"plain", 0, "plain"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QCMes::FormatArgs(c.format, std::span(three).first(c.arguments)), c.text) << c.format;
  // An argument is written as it is, never read as a format.
  const QCMesArg tricky[] = {"%s%d%n", 5};
  EXPECT_EQ(QCMes::FormatArgs("<%s> %d", tricky), "<%s%d%n> 5");
}

TEST(QCMesFormat, LargeArgumentsAreWrittenWhole) {
  const std::string big(100000, 'x');
  const QCMesArg args[] = {big, 1e300, -2147483647 - 1};
  const std::string text = QCMes::FormatArgs("<%s> %f %d", args);
  EXPECT_EQ(text.substr(0, big.size() + 2), "<" + big + ">");
  EXPECT_EQ(text.size(), big.size() + 2 + 1 + 301 + 7 + 1 + 11);
  EXPECT_EQ(text.substr(text.size() - 11), "-2147483648");
}

TEST(QCMesFormat, DoublesKeepThePointUnderAFrenchLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* french = nullptr;
  for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR.ISO-8859-1", "fr_FR"})
    if (std::setlocale(LC_ALL, name) != nullptr) {
      french = name;
      break;
    }
  if (french == nullptr) GTEST_SKIP() << "no French locale installed";
  const QCMesArg args[] = {1234.5, -0.25};
  const std::string text = QCMes::FormatArgs("%f;%f", args);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(text, "1234.500000;-0.250000");
}

TEST_F(MessageCatalogue, TextComesFromTheCatalogueLineOfItsNumber) {
  EXPECT_EQ(QCMes(1, 18, 42).Text(), "Objet 42 r\xE9serv\xE9.");
  EXPECT_EQ(QCMes(0, 26021, "dupont", "korv1", "poste 3").Text(),
            "Client dupont sur korv1 (poste 3)");
  EXPECT_EQ(QCMes(0, 26003, "tavocache", "tavocache 127.0.0.1 tcp", 5001, "tcp").Text(),
            "Service tavocache (tavocache 127.0.0.1 tcp) port 5001 tcp");
  EXPECT_EQ(QCMes(0, 26030, 0.5, 12.0).Text(),
            "\xC9"
            "chelle 0.500000 / 12.000000");
  // Fewer arguments than placeholders: the missing ones write nothing.
  EXPECT_EQ(QCMes(0, 26021, "dupont").Text(), "Client dupont sur  ()");
}

TEST_F(MessageCatalogue, MessageMissingFromTheCatalogueTakesTheDefaultText) {
  EXPECT_EQ(QCMes(1, 26099, "ignored").Text(), "Message 26099 absent du catalogue TavoCache.mes.");
  // Set 26, line 18 is not message 18.
  EXPECT_EQ(QCMes(1, 26018).Text(), "Message 26018 absent du catalogue TavoCache.mes.");
}

TEST(QCMesDefault, WithoutCatalogueEveryMessageTakesString57346) {
  ASSERT_TRUE(QCResLoad(kFrenchRes));
  QCMes::Init("", "QC", nullptr, nullptr);
  EXPECT_EQ(QCMes(0, 26021, "a", "b", "c").Text(),
            "Message 26021 absent du catalogue TavoCache.mes.");
  QCMes::Term();
  // Without the language resources either, the catalogue reader's own text remains.
  QCResUnload();
  EXPECT_EQ(QCMes(0, 26021).Text(), "Err: Message [0,26021] inconnu.");
}

TEST_F(MessageCatalogue, InitKeepsTheCatalogueAsTheCurrentOne) {
  EXPECT_GE(MsgCurrentCatalogue(), 0);
  QCMes::Term();
  EXPECT_EQ(MsgCurrentCatalogue(), -1);
  EXPECT_EQ(MsgOpenAndKeep((path_.string() + ".missing").c_str()), -1);
  EXPECT_EQ(MsgCurrentCatalogue(), -1);
}

TEST_F(MessageCatalogue, LogWritesEachTextAsOneFlushedLine) {
  QCMes(1, 18, 7).Log();
  QCMes().Log();
  QCMes(0, 26021, "u", "s", "t").Log();
  EXPECT_EQ(windowLines_.Lines(),
            (std::vector<std::string>{"Objet 7 r\xE9serv\xE9.", "", "Client u sur s (t)"}));
  EXPECT_EQ(file_.str(), "");
}

TEST_F(MessageCatalogue, FileLogTakesWholeLines) {
  QCMes::LogFile("Classe 1");
  QCMes::LogFile("indirection des composants");
  QCMes::LogFile("PARCELLE = 3");
  EXPECT_EQ(file_.str(), "Classe 1\nindirection des composants\nPARCELLE = 3\n");
  EXPECT_TRUE(windowLines_.Lines().empty());
}

TEST(QCMesException, IsThrownAndCaughtByValueWithAllItsFields) {
  QCMes m(1, 26013, "korv");
  m.SetWhere("QCClientKorv", 120);
  m.SetFatal(1);
  try {
    m.Throw();
  } catch (QCMes caught) {
    caught.SetRequestCode(32);
    EXPECT_EQ(caught.Severity(), 1);
    EXPECT_EQ(caught.Number(), 26013);
    EXPECT_EQ(caught.Text(), m.Text());
    EXPECT_EQ(caught.Source(), "QCClientKorv");
    EXPECT_EQ(caught.Line(), 120);
    EXPECT_EQ(caught.Fatal(), 1);
    EXPECT_EQ(caught.RequestCode(), 32);
    EXPECT_EQ(m.RequestCode(), 0);
  }
  const QCMes empty;
  EXPECT_EQ(empty.Severity(), 1);
  EXPECT_EQ(empty.Number(), 0);
  EXPECT_EQ(empty.Text(), "");
  EXPECT_EQ(empty.Fatal(), 0);
}

// Sessions build and log their messages at once: every text must still be its own catalogue
// line with its own arguments, and every log line one whole message.
TEST_F(MessageCatalogue, ConcurrentSessionsNeitherMixTextsNorLines) {
  constexpr int kThreads = 8;
  constexpr int kEach = 300;
  std::vector<std::thread> threads;
  std::vector<int> wrong(kThreads, 0);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < kEach; ++i) {
        const std::string user = "u" + std::to_string(t);
        QCMes m = (i % 2 == 0) ? QCMes(0, 26021, user, "s" + std::to_string(i), "t")
                               : QCMes(1, 18, t * 1000 + i);
        const std::string expected =
            (i % 2 == 0) ? "Client " + user + " sur s" + std::to_string(i) + " (t)"
                         : "Objet " + std::to_string(t * 1000 + i) + " r\xE9serv\xE9.";
        if (m.Text() != expected) ++wrong[t];
        m.Log();
      }
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
  const std::vector<std::string> lines = windowLines_.Lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEach));
  for (const std::string& line : lines)
    EXPECT_TRUE((line.rfind("Client u", 0) == 0 && line.size() < 30) ||
                (line.rfind("Objet ", 0) == 0 && line.find(" r\xE9serv\xE9.") == line.size() - 9))
        << line;
}

TEST(MsgSetOfCode, CacheServerCodeBelongsToNoTable) {
  const struct {
    const char* code;
    int kind;
  } cases[] = {{"QC", 1}, {"QC", 2}, {"QC", 3}, {"QCX", 1}, {"", 1}, {"QC", 0}, {"QC", 4}};
  for (const auto& c : cases) EXPECT_EQ(MsgSetOfCode(c.code, c.kind), 0) << c.code << c.kind;
  EXPECT_EQ(MsgSetOfCode(nullptr, 1), 0);
}

}  // namespace

namespace {

TEST_F(MessageCatalogue, ALineRepeatedWithinASecondIsWrittenOnceThenCounted) {
  for (int i = 0; i < 50; ++i) QCMes(1, 18, 7).Log();
  EXPECT_EQ(windowLines_.Lines().size(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  QCMes(1, 18, 8).Log();
  const std::vector<std::string> lines = windowLines_.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Objet 7 r\xE9serv\xE9.");
  // The count of the catalogue's line 38, or the default form where this catalogue has none.
  EXPECT_NE(lines[1].find("Objet 7 r\xE9serv\xE9."), std::string::npos);
  EXPECT_NE(lines[1].find("49"), std::string::npos);
  EXPECT_EQ(lines[2], "Objet 8 r\xE9serv\xE9.");
}

TEST_F(MessageCatalogue, TheCountOfAFoldedLineComesBeforeTheNextOtherLine) {
  for (int i = 0; i < 8; ++i) QCMes(1, 18, 7).Log();
  QCMes(1, 18, 8).Log();
  // Folding goes on within the second, and its count again precedes the next other line.
  QCMes(1, 18, 7).Log();
  QCMes(1, 18, 7).Log();
  QCMes(1, 18, 9).Log();
  const std::vector<std::string> lines = windowLines_.Lines();
  ASSERT_EQ(lines.size(), 5u);
  const std::string seven = "Objet 7 r\xE9serv\xE9.";
  EXPECT_EQ(lines[0], seven);
  ASSERT_EQ(lines[1].rfind(seven, 0), 0u);
  EXPECT_NE(lines[1].find('7', seven.size()), std::string::npos);
  EXPECT_EQ(lines[2], "Objet 8 r\xE9serv\xE9.");
  ASSERT_EQ(lines[3].rfind(seven, 0), 0u);
  EXPECT_NE(lines[3].find('2', seven.size()), std::string::npos);
  EXPECT_EQ(lines[4], "Objet 9 r\xE9serv\xE9.");
}

TEST(QCLogSafe, ControlCharactersAndBackslashesBecomeEscapes) {
  EXPECT_EQ(QCLogSafe("a\nb\r\x7f\x85\\c\xE9"), "a\\x0Ab\\x0D\\x7F\\x85\\x5Cc\xE9");
  EXPECT_EQ(QCMes(0, 26021, "root\n2026", "s", "t").Text().find('\n'), std::string::npos);
}

}  // namespace

}  // namespace qcmes_test
}  // namespace
