// FED scanner: cuts a FED file into the tokens of the grammar (fed.y), longest match first and,
// on equal length, the rule listed first. States: LINE, HEAD (after the ";" that starts a record)
// and TRAIL (after a date pair); HEAD and TRAIL end with their line. The end of a record and the
// end of the input both return 0 to the parser.
// The input is read one line at a time and every rule is tried from the current position by a
// walk that stops at the end of its own run, so the time is linear in the input: a run that no
// rule can complete (a 10 MB line without a delimiter, a text without its ";") is never walked
// again from the next byte. Where no rule matches, a blank is passed over and anything else is
// a bad token that takes the rest of its line (the parser refuses the record).
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "fed/fedparse.h"
#include "fed_parse.hpp"

char* fedyytext = nullptr;
int fedyylineno = 1;

namespace {

// Longer lines hold no FED record; the rest of such a line is read and dropped unkept.
constexpr std::size_t kMaxLine = 65536;
constexpr std::size_t kBlock = 65536;

enum class State { kLine, kHead, kTrail };

struct Scanner {
  std::string block;  // input read and not yet cut into lines
  std::size_t blockPos = 0;
  bool inputEnded = false;  // FedReadInput gave 0
  std::string line;         // the current line, without its newline
  bool newline = false;     // the line ended with a newline
  bool overlong = false;    // the line passed kMaxLine; its rest was dropped
  bool haveLine = false;
  int number = 0;  // of the current line, from 1
  std::size_t pos = 0;
  std::size_t textFrom = 0;  // from here to its end the line is text characters only
  State state = State::kLine;
  std::string token;  // the last token's text, for the diagnostics
} s;

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsWord(unsigned char c) { return c >= 0x21 && c <= 0x7E && c != ',' && c != ';' && c != '@'; }
bool IsText(unsigned char c) {
  return (c >= 0x20 && c <= 0x7E && c != ',' && c != '@') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// Reads the next line into s.line; false at the end of the input.
bool ReadLine() {
  s.line.clear();
  s.newline = false;
  s.overlong = false;
  bool any = false;
  for (;;) {
    if (s.blockPos == s.block.size()) {
      if (s.inputEnded) break;
      s.block.resize(kBlock);
      const std::size_t got = FedReadInput(s.block.data(), kBlock);
      s.block.resize(got);
      s.blockPos = 0;
      if (got == 0) {
        s.inputEnded = true;
        break;
      }
    }
    any = true;
    const char* begin = s.block.data() + s.blockPos;
    const std::size_t left = s.block.size() - s.blockPos;
    const char* end = static_cast<const char*>(std::memchr(begin, '\n', left));
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - begin) : left;
    const std::size_t room = kMaxLine - s.line.size();
    if (length > room) s.overlong = true;
    s.line.append(begin, std::min(length, room));
    s.blockPos += length;
    if (end != nullptr) {
      ++s.blockPos;
      s.newline = true;
      break;
    }
  }
  if (!any) return false;
  // Several editors begin a file with a UTF-8 byte order mark; the text after it is read as is.
  if (s.number == 0 && s.line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    s.line.erase(0, 3);
    FedParser().byteOrderMark = true;
  }
  ++s.number;
  s.pos = 0;
  s.textFrom = s.line.size();
  while (s.textFrom > 0 && IsText(static_cast<unsigned char>(s.line[s.textFrom - 1]))) --s.textFrom;
  return true;
}

// Lengths of the runs that start at p.
std::size_t Run(std::size_t p, bool (*in)(unsigned char)) {
  std::size_t q = p;
  while (q < s.line.size() && in(static_cast<unsigned char>(s.line[q]))) ++q;
  return q - p;
}

// Every rule is tried at every token: the first character turns most of them away at once.
bool At(std::size_t p, std::string_view text) {
  return p <= s.line.size() && s.line.size() - p >= text.size() &&
         (text.empty() || s.line[p] == text[0]) &&
         std::memcmp(s.line.data() + p, text.data(), text.size()) == 0;
}
bool AtLineEnd(std::size_t p) { return p == s.line.size() && s.newline; }
bool IsDelimiter(std::size_t p) {
  return p < s.line.size() && (s.line[p] == ',' || s.line[p] == ';');
}

// A match: its length in the line, whether it also takes the newline, and its token.
struct Match {
  std::size_t length = 0;
  bool newline = false;
  int token = 0;
  int rule = 0;
  std::size_t skip = 0;  // characters before a number or a name
  std::size_t Total() const { return length + (newline ? 1 : 0); }
};

// Rule kinds whose actions differ.
enum Rule {
  kIgnore = 1,
  kFin,
  kEnd,
  kHead,
  kSchema,
  kSec,
  kLabel,
  kPoint,
  kPrefixed,
  kDates,
  kTrailer,
  kInt,
  kWord,
  kText,
  kEmpty,
};

void Offer(Match& best, std::size_t length, bool newline, int token, int rule,
           std::size_t skip = 0) {
  const Match m{length, newline, token, rule, skip};
  if (length > 0 && m.Total() > best.Total()) best = m;
}

// A fixed text, then blanks.
std::size_t KeywordBlanks(std::size_t p, std::string_view text) {
  return At(p, text) ? text.size() + Run(p + text.size(), IsBlank) : 0;
}

// A fixed text, blanks, a digit and ",".
std::size_t RelationKeyword(std::size_t p, std::string_view text, char code) {
  if (!At(p, text)) return 0;
  std::size_t q = p + text.size() + Run(p + text.size(), IsBlank);
  return q + 1 < s.line.size() && s.line[q] == code && s.line[q + 1] == ',' ? q + 2 - p : 0;
}

// A prefix letter, word characters and ",": the schema name and representation label rules.
std::size_t WordsThenComma(std::size_t p, char first) {
  if (p >= s.line.size() || s.line[p] != first) return 0;
  std::size_t q = p + 1 + Run(p + 1, IsWord);
  return q > p + 1 && q < s.line.size() && s.line[q] == ',' ? q + 1 - p : 0;
}

// Blanks (at least one), digits, ",", then blanks, digits, "," once or twice, then the newline.
void PointRule(std::size_t p, Match& best) {
  std::size_t q = p + Run(p, IsBlank);
  if (q == p) return;
  std::size_t digits = Run(q, IsDigit);
  if (digits == 0 || !At(q + digits, ",")) return;
  q += digits + 1;
  for (int n = 2; n <= 3; ++n) {
    q += Run(q, IsBlank);
    digits = Run(q, IsDigit);
    if (digits == 0 || !At(q + digits, ",")) return;
    q += digits + 1;
    if (AtLineEnd(q)) Offer(best, q - p, true, FED_POINT, kPoint);
  }
}

// Two digits twice more after a "-", then "," and a time: DATE2 (two-digit year) or DATE4.
std::size_t DatePart(std::size_t p, int yearDigits) {
  const std::string_view pattern = yearDigits == 2 ? "dd-dd-dd,dd:dd:dd" : "dd-dd-dddd,dd:dd:dd";
  if (p + pattern.size() > s.line.size()) return 0;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(s.line[p + k]);
    if (pattern[k] == 'd' ? !IsDigit(c) : c != static_cast<unsigned char>(pattern[k])) return 0;
  }
  return pattern.size();
}

std::size_t Dates(std::size_t p, int yearDigits) {
  const std::size_t first = DatePart(p, yearDigits);
  if (first == 0 || !At(p + first, ",")) return 0;
  const std::size_t second = DatePart(p + first + 1, yearDigits);
  if (second == 0 || !At(p + first + 1 + second, ";")) return 0;
  return first + 1 + second + 1;
}

struct Prefixed {
  std::string_view text;
  int token;
};
constexpr Prefixed kPrefixes[] = {
    {"TL", FED_TL}, {"TL3D", FED_TL3D}, {"CT", FED_CT},     {"RC", FED_RC}, {"TC", FED_TC},
    {"NC", FED_NC}, {"DS", FED_DS},     {"DS3D", FED_DS3D}, {"SG", FED_SG}, {"SV", FED_SV},
    {"SS", FED_SS}, {"SS3D", FED_SS3D}, {"NG", FED_NG},     {"DF", FED_DF},
};

struct HeadRule {
  std::string_view text;
  int token;
};
constexpr HeadRule kHeadWords[] = {
    {"9 ", FED_ED},    {"3 ", FED_SYMB}, {"6 ", FED_SYMB3D}, {"5 ", FED_NL},
    {"40 ", FED_NODE}, {"41 ", FED_ARC}, {"42 ", FED_FACE},
};

// The longest match at the current position; length 0 when no rule matches.
Match Longest() {
  const std::size_t p = s.pos;
  const std::size_t n = s.line.size();
  Match best;
  // Most lines of a lot are points: a point line is the whole line with its newline, the
  // longest match there can be, and no rule listed before it starts with a blank.
  const bool pointTried =
      s.state == State::kLine && p == 0 && n > 0 && IsBlank(static_cast<unsigned char>(s.line[0]));
  if (pointTried) {
    PointRule(p, best);
    if (best.newline) return best;
  }
  if (s.state == State::kHead) {
    Offer(best, At(p, "FILSPERE,") ? 9 : 0, false, FED_FILSPERE, kHead);
    Offer(best, RelationKeyword(p, "SPLRELAT,", '2'), false, FED_SPLRELAT, kHead);
    Offer(best, RelationKeyword(p, "GRAPHDBS,", '3'), false, FED_GRAPHDBS, kHead);
    Offer(best, RelationKeyword(p, "GRAPHDEP,", '4'), false, FED_GRAPHDEP, kHead);
    Offer(best, RelationKeyword(p, "GRAPHARR,", '5'), false, FED_GRAPHARR, kHead);
    Offer(best, RelationKeyword(p, "RELNONDEF,", '6'), false, FED_RELNONDEF, kHead);
    Offer(best, RelationKeyword(p, "RELNONDF,", '6'), false, FED_RELNONDEF, kHead);
    Offer(best, KeywordBlanks(p, "NOEUDINI,"), false, FED_NOEUDINI, kHead);
    Offer(best, KeywordBlanks(p, "NOEUDFIN,"), false, FED_NOEUDFIN, kHead);
    Offer(best, KeywordBlanks(p, "FACGAUCH,"), false, FED_FACGAUCH, kHead);
    Offer(best, KeywordBlanks(p, "FACDROIT,"), false, FED_FACDROIT, kHead);
    Offer(best, KeywordBlanks(p, "REPRESPA,"), false, FED_REPRESPA, kHead);
    Offer(best, At(p, "4 ") ? 2 : 0, false, FED_ETAT, kHead);
    Offer(best, WordsThenComma(p, '1'), false, FED_SCHEMA_NAME, kSchema, 1);
    for (const HeadRule& rule : kHeadWords)
      Offer(best, At(p, rule.text) ? rule.text.size() : 0, false, rule.token, kHead);
  }
  if (p == 0) {
    Offer(best, At(p, "1SEC") ? 4 : 0, false, FED_SEC, kSec);
    Offer(best, At(p, "1SEC3D") ? 6 : 0, false, FED_SEC3D, kSec);
    Offer(best, At(p, "4ETAT,") ? 6 : 0, false, FED_ETATREF, kSec);
    Offer(best, WordsThenComma(p, '2'), false, FED_REPR_LABEL, kLabel, 1);
    if (!pointTried) PointRule(p, best);
  }
  const unsigned char first = p < n ? static_cast<unsigned char>(s.line[p]) : 0;
  if (first >= 'A' && first <= 'Z') {
    for (const Prefixed& prefix : kPrefixes) {
      const std::size_t k = prefix.text.size();
      if (!At(p, prefix.text)) continue;
      const std::size_t digits = Run(p + k, IsDigit);
      if (digits > 0 && At(p + k + digits, ","))
        Offer(best, k + digits + 1, false, prefix.token, kPrefixed, k);
    }
  }
  if (IsDigit(first)) {
    Offer(best, Dates(p, 2), false, FED_DATES, kDates);
    Offer(best, Dates(p, 4), false, FED_DATES, kDates);
  }
  // The trailer, a text and a TEXT field run to the line's last character, a ";".
  const bool endsInSemicolon = s.newline && n > 0 && s.line[n - 1] == ';';
  if (s.state == State::kTrail && endsInSemicolon) {
    const std::size_t rest = n - 1 - p;
    if (Run(p, IsBlank) == rest || Run(p, IsWord) == rest)
      Offer(best, n - p, true, FED_TRAILER, kTrailer);
  }
  const std::size_t blanks = Run(p, IsBlank);
  {
    std::size_t q = p + blanks;
    if (At(q, "-")) ++q;
    const std::size_t digits = Run(q, IsDigit);
    if (digits > 0 && IsDelimiter(q + digits)) {
      q += digits + 1;
      Offer(best, q - p, AtLineEnd(q), FED_INT, kInt);
    }
  }
  {
    std::size_t q = p + blanks;
    const std::size_t words = Run(q, IsWord);
    if (words > 0) {
      q += words;
      q += Run(q, IsBlank);
      if (IsDelimiter(q)) Offer(best, q + 1 - p, AtLineEnd(q + 1), FED_WORD, kWord);
    }
  }
  if (endsInSemicolon && p >= s.textFrom && p + 1 < n) Offer(best, n - p, true, FED_TEXT, kText);
  if (blanks > 0 && IsDelimiter(p + blanks)) Offer(best, blanks + 1, false, FED_EMPTY, kEmpty);
  return best;
}

// Keeps the token's text from skip up to end (both within the token) for the grammar.
void KeepToken(std::size_t skip, std::size_t end) {
  if (s.token.size() > static_cast<std::size_t>(kFedMaxToken)) {
    FedRefuse("champ de plus de 8191 caract\xE8res");
    fedyylval.text = FedKeepText("", 0);
    return;
  }
  fedyylval.text = FedKeepText(s.token.data() + skip, end - skip);
}

// Reads a signed decimal number at p, past leading blanks, up to the end of the token.
std::size_t ReadNumber(std::size_t p, int32_t& value) {
  const std::string& t = s.token;
  while (p < t.size() && IsBlank(static_cast<unsigned char>(t[p]))) ++p;
  auto [end, error] = std::from_chars(t.data() + p, t.data() + t.size(), value);
  if (error != std::errc{}) {
    FedRefuse("nombre hors limites \xAB " + t.substr(p, 40) + " \xBB");
    value = 0;
  }
  return static_cast<std::size_t>(end - t.data());
}

// The token's value by its rule, as the grammar reads it. The token holds the match without
// its newline; the delimiter is its last character.
void Value(const Match& m) {
  const std::string& t = s.token;
  const std::size_t last = t.size() - 1;
  switch (m.rule) {
    case kSchema:
    case kLabel:
    case kTrailer:
    case kWord:
    case kEmpty: KeepToken(m.skip, last); break;
    case kDates: KeepToken(0, t.size()); break;
    case kText: {
      // A text ends at its first ";": anything after it would be cut off without a word.
      const std::size_t end = t.find(';');
      if (end != last)
        FedRefuse("caract\xE8res apr\xE8s le \xAB ; \xBB qui termine le texte \xAB " +
                  t.substr(0, 40) + " \xBB");
      KeepToken(0, end);
      break;
    }
    case kPrefixed:
    case kInt:
      KeepToken(m.skip, last);
      ReadNumber(m.skip, fedyylval.x);
      break;
    case kPoint: {
      if (t.size() > static_cast<std::size_t>(kFedMaxToken)) {
        FedRefuse("champ de plus de 8191 caract\xE8res");
        break;
      }
      std::size_t q = ReadNumber(0, fedyylval.x) + 1;
      q = ReadNumber(q, fedyylval.y) + 1;
      fedyylval.z = 0;
      if (q < t.size()) ReadNumber(q, fedyylval.z);
      break;
    }
    default: break;
  }
}

// The rest of the line as one token that no rule of the grammar takes.
int Bad(const std::string& reason) {
  FedParser().finSeen = false;
  s.token.assign(s.line, s.pos, std::min<std::size_t>(s.line.size() - s.pos, 80));
  fedyytext = s.token.data();
  s.pos = s.line.size();
  FedRefuse(reason + " \xAB " + s.token.substr(0, 40) + " \xBB");
  return FED_BAD;
}

int End() {
  FedParser().recordEnded = true;
  return 0;
}

}  // namespace

int fedyylex() {
  FedParseState& reader = FedParser();
  reader.recordEnded = false;
  for (;;) {
    if (!s.haveLine || s.pos > s.line.size() || (s.pos == s.line.size() && s.newline)) {
      // The newline: HEAD and TRAIL end with their line.
      if (s.haveLine) s.state = State::kLine;
      s.haveLine = ReadLine();
      fedyylineno = s.number;
      if (!s.haveLine) {
        reader.endOfInput = true;
        return End();
      }
    }
    if (s.pos == s.line.size()) {
      // The last line of an input without its final newline.
      s.pos = s.line.size() + 1;
      continue;
    }
    if (s.pos == 0) {
      if (s.line[0] == '*') {
        s.pos = s.line.size() + 1;
        continue;
      }
      if (s.line == "FIN") {
        // The file ends here: what follows is only counted, never read as records.
        reader.finSeen = true;
        reader.finLine = s.number;
        while (ReadLine())
          if (s.line.find_first_not_of(" \t\r") != std::string::npos) {
            if (reader.afterFin++ == 0) reader.afterFinFirst = s.number;
          }
        s.haveLine = false;
        fedyylineno = s.number;
        reader.endOfInput = true;
        return End();
      }
      if (s.line[0] == ';') {
        reader.finSeen = false;
        s.pos = 1;
        s.state = State::kHead;
        s.token.assign(1, ';');  // a literal here trips GCC 12's -Wrestrict at -O3
        fedyytext = s.token.data();
        return End();
      }
    }
    // A refused record is passed over up to the next record unread: nothing of it is kept,
    // however long it runs.
    if (reader.refused) {
      s.pos = s.line.size() + 1;
      continue;
    }
    if (s.overlong) return Bad("ligne de plus de 65536 caract\xE8res");
    const Match m = Longest();
    if (m.length == 0) {
      const unsigned char c = static_cast<unsigned char>(s.line[s.pos]);
      if (s.pos == 0 && s.state == State::kLine) {
        // A whole line that no rule reads is told on its own; the record around it stands
        // or falls by its other lines.
        FedStrayLine(s.number, s.line.substr(0, 80));
        s.pos = s.line.size() + 1;
        continue;
      }
      if (!IsBlank(c)) return Bad("caract\xE8res illisibles");
      // From anywhere in a blank run the rules that start with blanks end alike; only a text
      // may start inside it.
      const std::size_t runEnd = s.pos + Run(s.pos, IsBlank);
      s.pos = s.textFrom > s.pos ? std::min(runEnd, s.textFrom) : runEnd;
      continue;
    }
    s.token.assign(s.line, s.pos, m.length);
    fedyytext = s.token.data();
    s.pos += m.length + (m.newline ? 1 : 0);
    reader.finSeen = false;
    if (m.token == FED_DATES)
      s.state = State::kTrail;
    else if (m.rule == kHead || m.rule == kSchema || m.rule == kTrailer)
      s.state = State::kLine;
    Value(m);
    return m.token;
  }
}

void fedyyrestart(std::FILE*) {
  s = Scanner{};
  fedyylineno = 1;
  fedyytext = nullptr;
}

void FedScannerRelease() {
  const State state = s.state;
  s = Scanner{};
  s.state = state;
  fedyytext = nullptr;
}
