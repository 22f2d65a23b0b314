// What a program tells the user, in the charset LC_CTYPE names: the catalogues' ISO 8859-1 texts
// and the UTF-8 names mixed into them, under each kind of locale.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <iostream>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace {
namespace usertext_test {

namespace {

// Sets the three variables that choose LC_CTYPE for one case, and puts them back after it.
class CtypeVariables {
 public:
  CtypeVariables(const char* all, const char* ctype, const char* lang) {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(kNames[i]);
      if (value != nullptr) saved_[i] = value;
    }
    Set(0, all);
    Set(1, ctype);
    Set(2, lang);
  }
  ~CtypeVariables() {
    for (int i = 0; i < 3; ++i) Set(i, saved_[i] ? saved_[i]->c_str() : nullptr);
  }

 private:
  static void Set(int i, const char* value) {
    if (value != nullptr)
      setenv(kNames[i], value, 1);
    else
      unsetenv(kNames[i]);
  }
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::optional<std::string> saved_[3];
};

bool Installed(const char* locale) {
  locale_t l = newlocale(LC_CTYPE_MASK, locale, static_cast<locale_t>(nullptr));
  if (l != nullptr) freelocale(l);
  return l != nullptr;
}

// A catalogue's line (ISO 8859-1) quoting a name typed in a UTF-8 locale.
const std::string kMixed =
    "Impossible de cr\xE9"
    "er le fichier journal <r\xC3\xA9seau_\xC3\xA9t\xC3\xA9.err>.";

TEST(UserText, FollowsTheCharsetThatLcCtypeNames) {
  const std::string ecoute =
      "Service d'\xE9"
      "coute <tavocache> inconnu, d\xE9j\xE0 \xAB pris \xBB.";
  struct Case {
    const char* all;
    const char* ctype;
    const char* lang;
    std::string text;
    std::string expected;
  };
  // clang-format off
  const Case cases[] = {
      // UTF-8, by each of the three variables, LC_ALL before LC_CTYPE before LANG.
      {nullptr, nullptr, "C.UTF-8", ecoute,
       "Service d'\xC3\xA9" "coute <tavocache> inconnu, d\xC3\xA9j\xC3\xA0 \xC2\xAB pris \xC2\xBB."},
      {nullptr, "C.UTF-8", "C", ecoute,
       "Service d'\xC3\xA9" "coute <tavocache> inconnu, d\xC3\xA9j\xC3\xA0 \xC2\xAB pris \xC2\xBB."},
      {"C.UTF-8", "C", "C", ecoute,
       "Service d'\xC3\xA9" "coute <tavocache> inconnu, d\xC3\xA9j\xC3\xA0 \xC2\xAB pris \xC2\xBB."},
      // The C and POSIX locales, and no variable at all: the base letters.
      {"C", "C.UTF-8", "C.UTF-8", ecoute, "Service d'ecoute <tavocache> inconnu, deja \" pris \"."},
      {nullptr, nullptr, "POSIX", ecoute, "Service d'ecoute <tavocache> inconnu, deja \" pris \"."},
      {nullptr, nullptr, nullptr, ecoute, "Service d'ecoute <tavocache> inconnu, deja \" pris \"."},
      {"", "", "", ecoute, "Service d'ecoute <tavocache> inconnu, deja \" pris \"."},
      // A locale that is not installed still names its charset.
      {nullptr, nullptr, "xx_YY.UTF-8@euro", ecoute,
       "Service d'\xC3\xA9" "coute <tavocache> inconnu, d\xC3\xA9j\xC3\xA0 \xC2\xAB pris \xC2\xBB."},
      {nullptr, nullptr, "xx_YY.ISO-8859-1", ecoute, ecoute},
      {nullptr, nullptr, "xx_YY", ecoute, "Service d'ecoute <tavocache> inconnu, deja \" pris \"."},
      // A name typed in UTF-8 is kept whole beside the catalogue's letters.
      {nullptr, nullptr, "C.UTF-8", kMixed,
       "Impossible de cr\xC3\xA9" "er le fichier journal <r\xC3\xA9seau_\xC3\xA9t\xC3\xA9.err>."},
      {nullptr, nullptr, "C", kMixed, "Impossible de creer le fichier journal <reseau_ete.err>."},
      {nullptr, nullptr, "xx_YY.ISO-8859-1", kMixed,
       "Impossible de cr\xE9" "er le fichier journal <r\xE9seau_\xE9t\xE9.err>."},
      // Another charset through iconv: ISO 8859-15 has the letters, not the currency sign.
      {nullptr, nullptr, "xx_YY.ISO-8859-15", "cr\xE9\xE9 \xA4 \xE0", "cr\xE9\xE9 ? \xE0"},
      // Every letter with a mark, in ASCII.
      {nullptr, nullptr, "C",
       "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD1\xD2\xD3\xD4\xD5\xD6"
       "\xD8\xD9\xDA\xDB\xDC\xDD\xDF\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE"
       "\xEF\xF1\xF2\xF3\xF4\xF5\xF6\xF8\xF9\xFA\xFB\xFC\xFD\xFF\xC5\x93",
       "AAAAAAAECEEEEIIIINOOOOOOUUUUYssaaaaaaaeceeeeiiiinoooooouuuuyyoe"},
      // ASCII goes through as it is; a broken UTF-8 sequence is read as ISO 8859-1.
      {nullptr, nullptr, "C.UTF-8", "plain 123", "plain 123"},
      {nullptr, nullptr, "C.UTF-8", "\xC3(\xE2\x82", "\xC3\x83(\xC3\xA2\xC2\x82"},
  };
  // clang-format on
  for (const Case& c : cases) {
    CtypeVariables variables(c.all, c.ctype, c.lang);
    EXPECT_EQ(UserText(c.text), c.expected)
        << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
        << (c.lang ? c.lang : "-") << ": " << c.text;
  }
}

TEST(UserText, InstalledFrenchLocalesGiveTheirOwnCharset) {
  const std::string text = "d\xE9j\xE0";
  for (const auto& [locale, expected] :
       {std::pair<const char*, std::string>{"fr_FR.ISO-8859-1", text},
        std::pair<const char*, std::string>{"fr_FR.UTF-8", "d\xC3\xA9j\xC3\xA0"}}) {
    if (!Installed(locale)) {
      std::cout << "[ SKIPPED  ] " << locale << " is not installed (scripts/setup.sh makes it)\n";
      continue;
    }
    CtypeVariables variables(nullptr, nullptr, locale);
    EXPECT_EQ(UserText(text), expected) << locale;
  }
}

TEST(UserText, LeavesTheProcessLocaleAlone) {
  CtypeVariables variables(nullptr, nullptr, "C.UTF-8");
  const std::string before = std::setlocale(LC_ALL, nullptr);
  EXPECT_EQ(UserText("d\xE9j\xE0"), "d\xC3\xA9j\xC3\xA0");
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

TEST(UserWrite, WritesTheConvertedTextWholeOrSaysItCouldNot) {
  CtypeVariables variables(nullptr, nullptr, "C.UTF-8");
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_TRUE(UserWrite(ends[1], "cr\xE9\xE9\n"));
  close(ends[1]);
  char buffer[64];
  const ssize_t n = read(ends[0], buffer, sizeof buffer);
  close(ends[0]);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "cr\xC3\xA9\xC3\xA9\n");

  const int full = open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(UserWrite(full, "cr\xE9\xE9\n"));
  close(full);
}

}  // namespace

}  // namespace usertext_test
}  // namespace
