#include "platform/platform.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

enum class Charset { kAscii, kLatin1, kUtf8, kOther };

struct Target {
  Charset charset = Charset::kAscii;
  std::string codeset;  // the locale's own name of it, for iconv
};

// The locale's charset is looked up again only when the variables that choose it change.
struct CharsetState {
  std::mutex lock;
  bool known = false;
  std::string chosenBy;
  Target target;
} g;

// The locale name that decides LC_CTYPE, by POSIX's order of the variables.
std::string CtypeName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

std::string Normalised(std::string_view codeset) {
  std::string name;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return name;
}

Target TargetOf(const std::string& codeset) {
  const std::string name = Normalised(codeset);
  if (name == "UTF8") return {Charset::kUtf8, codeset};
  if (name == "ISO88591" || name == "ISO885911987" || name == "LATIN1")
    return {Charset::kLatin1, codeset};
  if (name.empty() || name == "ANSIX3.41968" || name == "ASCII" || name == "USASCII")
    return {Charset::kAscii, codeset};
  return {Charset::kOther, codeset};
}

// The charset of the locale LC_CTYPE names. A locale that is not installed still says its charset
// in its name ("fr_CA.UTF-8"): the terminal behind it takes that charset all the same.
Target LookUp(const std::string& name) {
  if (locale_t locale = newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr))) {
    const std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return TargetOf(codeset);
  }
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return {};
  return TargetOf(name.substr(dot + 1, name.find('@', dot) - dot - 1));
}

Target CurrentTarget() {
  const std::string name = CtypeName();
  std::lock_guard<std::mutex> hold(g.lock);
  if (!g.known || g.chosenBy != name) {
    g.target = LookUp(name);
    g.chosenBy = name;
    g.known = true;
  }
  return g.target;
}

// The length of the UTF-8 sequence at the start of `text` and its character, or 0 when the bytes
// there are no whole, shortest sequence.
std::size_t Utf8Sequence(std::string_view text, char32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

std::vector<char32_t> Characters(std::string_view text) {
  std::vector<char32_t> characters;
  characters.reserve(text.size());
  while (!text.empty()) {
    char32_t c = static_cast<unsigned char>(text[0]);
    std::size_t length = c < 0x80 ? 1 : Utf8Sequence(text, c);
    if (length == 0) {
      c = static_cast<unsigned char>(text[0]);  // an ISO 8859-1 letter
      length = 1;
    }
    characters.push_back(c);
    text.remove_prefix(length);
  }
  return characters;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The ASCII form of U+00A0 to U+00FF: letters lose their marks, a few signs keep a likeness.
// clang-format off
constexpr const char* kAsciiOfLatin1[96] = {
  " ", "!", "c", "L", "?", "Y", "|", "?", "\"", "(c)", "a", "\"", "?", "-", "(R)", "-",
  "o", "?", "2", "3", "'", "u", "?", ".", ",", "1", "o", "\"", "?", "?", "?", "?",
  "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
  "D", "N", "O", "O", "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "TH", "ss",
  "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
  "d", "n", "o", "o", "o", "o", "o", "/", "o", "u", "u", "u", "u", "y", "th", "y",
};
// clang-format on

void AppendAscii(std::string& out, char32_t c) {
  if (c < 0x80)
    out += static_cast<char>(c);
  else if (c >= 0xA0 && c <= 0xFF)
    out += kAsciiOfLatin1[c - 0xA0];
  else if (c == 0x152 || c == 0x153)
    out += c == 0x152 ? "OE" : "oe";
  else
    out += '?';
}

// Through iconv, one character at a time so that one it cannot take becomes its ASCII form.
std::string ToOther(const std::vector<char32_t>& characters, const std::string& codeset) {
  std::string out;
  iconv_t cd = iconv_open(codeset.c_str(), "UTF-8");
  for (char32_t c : characters) {
    std::string utf8;
    AppendUtf8(utf8, c);
    char converted[16];
    char* in = utf8.data();
    std::size_t inLeft = utf8.size();
    char* to = converted;
    std::size_t toLeft = sizeof converted;
    if (cd != reinterpret_cast<iconv_t>(-1) &&
        iconv(cd, &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1) && inLeft == 0) {
      out.append(converted, sizeof converted - toLeft);
    } else {
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv(cd, nullptr, nullptr, nullptr, nullptr);
      AppendAscii(out, c);
    }
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return out;
}

}  // namespace

std::string UserText(std::string_view text) {
  bool plain = true;
  for (char c : text) plain = plain && static_cast<unsigned char>(c) < 0x80;
  if (plain) return std::string(text);
  const Target target = CurrentTarget();
  const std::vector<char32_t> characters = Characters(text);
  if (target.charset == Charset::kOther) return ToOther(characters, target.codeset);
  std::string out;
  out.reserve(text.size() * 2);
  for (char32_t c : characters) {
    if (target.charset == Charset::kUtf8)
      AppendUtf8(out, c);
    else if (target.charset == Charset::kLatin1 && c <= 0xFF)
      out += static_cast<char>(c);
    else
      AppendAscii(out, c);
  }
  return out;
}

bool UserWrite(int fd, std::string_view text) {
  const std::string converted = UserText(text);
  std::string_view rest = converted;
  while (!rest.empty()) {
    const ssize_t n = write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}
