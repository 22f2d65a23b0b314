// Message catalogue reader. A catalogue line is read whole, LF or CR LF, however long.
#include "platform/msg.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct MsgEntry {
  int key;
  std::string text;  // as the file has it, escapes unexpanded
};

// A catalogue is read whole when it opens: a run looks up hundreds of messages, and reading
// each one from the file again cost a seek and a read per look-up.
struct MsgSlot {
  int entries = -1;  // -1: free slot
  std::vector<MsgEntry> index;
};

struct LanguageEntry {
  const char* code;
  int index;
};

constexpr LanguageEntry kLanguages[] = {{"FR", 0}, {"EN", 1}};
constexpr int kCurrentLanguage = 0;  // "FR"
constexpr const char* kUnknownText[] = {"Err: Message [%d,%d] inconnu.",
                                        "Err: Unknown message [%d,%d]."};

struct MsgState {
  std::array<MsgSlot, kMsgMaxCatalogues> slots;
  int open = 0;
  bool initialised = false;
  int current = -1;
} g;

// One line without its LF or CR LF; false at end of file.
bool ReadLine(std::FILE* f, std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(f)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  if (c == EOF && line.empty()) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool IsMessageLine(const std::string& line) {
  if (line.empty()) return false;
  char c = line[0];
  return c != ' ' && c != '$' && c != '[';
}

// Builds the slot's index; false on a read failure.
bool IndexFile(std::FILE* file, MsgSlot& slot) {
  int set = -1;
  int number = 0;
  std::string line;
  for (;;) {
    if (!ReadLine(file, line)) break;
    if (line.compare(0, 4, "$set") == 0) {
      set = std::atoi(line.c_str() + 4);
      continue;
    }
    if (set == -1 || !IsMessageLine(line)) continue;
    char* end = nullptr;
    long n = std::strtol(line.c_str(), &end, 10);
    if (end != line.c_str()) number = static_cast<int>(n);
    // A line without a blank has no text to point at and is not indexed.
    std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    slot.index.push_back({set * 1000 + number, line.substr(blank + 1)});
  }
  return !std::ferror(file);
}

std::string Formatted(const char* format, int set, int number) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, set, number);
  return buffer;
}

void AppendInt(std::string& out, int value) {
  char buffer[16];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

// "%f" in the C locale whatever the locale of the run.
void AppendReal(std::string& out, float value) {
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                         std::chars_format::fixed, 6);
  if (r.ec == std::errc()) out.append(buffer, r.ptr);
}

// The fixed-point text of the object base's number fields: 15 decimals cut to twelve
// characters, or to five decimals from seven integer digits (sign included); a number too wide
// for the 30-character field, or not finite, is twenty stars.
void AppendDouble(std::string& out, double value) {
  constexpr std::size_t kField = 30;
  char digits[64];
  auto [end, ec] = std::isfinite(value) ? std::to_chars(digits, digits + sizeof digits, value,
                                                        std::chars_format::fixed, 15)
                                        : std::to_chars_result{digits, std::errc::invalid_argument};
  auto n = static_cast<std::size_t>(end - digits);
  if (ec != std::errc() || n > kField) {
    out.append(20, '*');
    return;
  }
  out.append(digits, n <= 22 ? 12 : n - 10);
}

bool Usable(int catalogue) {
  return catalogue >= 0 && catalogue < kMsgMaxCatalogues && g.slots[catalogue].entries >= 1;
}

}  // namespace

void MsgInitTable() {
  for (MsgSlot& slot : g.slots) slot.entries = -1;
  g.open = 0;
  g.initialised = true;
}

int MsgOpenCatalogue(const char* path) {
  if (!g.initialised) MsgInitTable();
  if (path == nullptr || g.open >= kMsgMaxCatalogues) return -1;
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return -1;
  int number = 0;
  while (g.slots[number].entries != -1) ++number;
  MsgSlot& slot = g.slots[number];
  bool indexed = false;
  try {
    slot.index.clear();
    slot.index.reserve(500);
    indexed = IndexFile(file, slot);
  } catch (const std::bad_alloc&) {
    indexed = false;
  }
  if (std::fclose(file) != 0) indexed = false;
  if (!indexed) {
    slot = MsgSlot{};
    return -1;
  }
  slot.entries = static_cast<int>(slot.index.size());
  ++g.open;
  return number;
}

int MsgCloseCatalogue(int catalogue) {
  if (catalogue < 0 || catalogue >= kMsgMaxCatalogues) return -1;
  MsgSlot& slot = g.slots[catalogue];
  if (slot.entries == -1) return -1;
  slot = MsgSlot{};
  --g.open;
  if (g.current == catalogue) g.current = -1;
  return 0;
}

int MsgCurrentCatalogue() { return g.current; }
void MsgSetCurrentCatalogue(int catalogue) { g.current = catalogue; }

int MsgLanguageIndex() { return kLanguages[kCurrentLanguage].index; }
int MsgLanguageIndexF() { return MsgLanguageIndex(); }

void MsgUnknownText(std::string& buffer, const char* defaultText, int set, int number,
                    int language) {
  if (defaultText != nullptr && defaultText[0] != '\0' && defaultText[0] != ' ') {
    buffer = defaultText;
    return;
  }
  buffer = Formatted(kUnknownText[language == 0 ? 0 : 1], set, number);
}

void MsgExpandEscapes(std::string& text) {
  for (std::size_t at = 0; (at = text.find("\\r\\n", at)) != std::string::npos; at += 2)
    text.replace(at, 4, "\r\n");
  for (std::size_t at = 0; (at = text.find("\\n", at)) != std::string::npos; at += 2)
    text.replace(at, 2, "\r\n");
}

std::string MsgGetText(int catalogue, int set, int number, const char* defaultText) {
  std::string result;
  if (Usable(catalogue)) {
    MsgSlot& slot = g.slots[catalogue];
    int key = set * 1000 + number;
    for (const MsgEntry& entry : slot.index) {
      if (entry.key != key) continue;
      result = entry.text;
      MsgExpandEscapes(result);
      break;
    }
  }
  if (result.empty()) MsgUnknownText(result, defaultText, set, number);
  return result;
}

std::string MsgFormatText(int catalogue, int set, int number, const char* defaultText,
                          const std::vector<int>& ints, const std::vector<float>& reals,
                          const std::vector<double>& doubles,
                          const std::vector<std::string>& texts) {
  std::string result;
  if (Usable(catalogue)) {
    const std::string copy = MsgGetText(catalogue, set, number, nullptr);
    std::size_t segment = 0;  // start of the text before the next placeholder
    std::size_t firstMark = std::string::npos;
    bool appended = false;
    std::size_t nextInt = 0, nextReal = 0, nextDouble = 0, nextText = 0;
    for (std::size_t i = 0; i + 2 < copy.size();) {
      if (copy[i] != '$' || copy[i + 2] != '$') {
        ++i;
        continue;
      }
      if (firstMark == std::string::npos) firstMark = i;
      std::string_view before(copy.data() + segment, i - segment);
      switch (copy[i + 1]) {
        case 'A':
          if (texts.empty()) {
            result.append(before);
            appended = true;
          } else if (nextText < texts.size()) {
            result.append(before).append(texts[nextText++]);
            appended = true;
          }
          break;
        case 'I':
          if (nextInt < ints.size()) {
            AppendInt(result.append(before), ints[nextInt++]);
            appended = true;
          }
          break;
        case 'R':
          if (nextReal < reals.size()) {
            AppendReal(result.append(before), reals[nextReal++]);
            appended = true;
          }
          break;
        case 'D':
          if (nextDouble < doubles.size()) {
            AppendDouble(result.append(before), doubles[nextDouble++]);
            appended = true;
          }
          break;
        default: break;
      }
      i += 3;
      segment = i;
    }
    if (appended)
      result.append(copy, segment);
    else
      result.append(copy, 0, firstMark);
  }
  if (result.empty()) MsgUnknownText(result, defaultText, set, number);
  return result;
}
