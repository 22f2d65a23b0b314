// Utilities of the translator.
#include "session/ut.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <unordered_map>

namespace {

struct UtState {
  std::unique_ptr<std::unordered_map<std::string, void*>> table;
  UtTableEntry entry{};
  int cell = 0;
} g;

constexpr std::size_t kMaxTokenText = 256;

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// The nine ISO 646-FRANCE positions that differ from ASCII.
unsigned char FrenchToLatin1(unsigned char c) {
  switch (c) {
    case 35: return 0xA3;   // pound sign
    case 64: return 0xE0;   // a grave
    case 91: return 0xB0;   // degree sign
    case 92: return 0xE7;   // c cedilla
    case 93: return 0xA7;   // section sign
    case 123: return 0xE9;  // e acute
    case 124: return 0xF9;  // u grave
    case 125: return 0xE8;  // e grave
    case 126: return 0xA8;  // diaeresis
    default: return c;
  }
}

}  // namespace

int UtTableCreate(int blockSize) {
  try {
    g.table = std::make_unique<std::unordered_map<std::string, void*>>();
    if (blockSize > 0) g.table->reserve(static_cast<std::size_t>(blockSize));
  } catch (const std::bad_alloc&) {
    g.table.reset();
    return 0;
  }
  return 1;
}

UtTableEntry* UtTableSearch(const char* key, void* data, int action) {
  if (!g.table || key == nullptr) return nullptr;
  try {
    if (action == kUtFind) {
      auto it = g.table->find(key);
      if (it == g.table->end() || it->second == nullptr) return nullptr;
      g.entry = {key, it->second};
      return &g.entry;
    }
    if (action == kUtEnter) {
      (*g.table)[key] = data;
      g.entry = {key, data};
      return &g.entry;
    }
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

void UtTableDestroy() { g.table.reset(); }

void UtNthToken(const char* text, const char* delimiters, int n, std::string& destination) {
  destination.clear();
  if (text == nullptr || delimiters == nullptr) return;
  std::string_view whole(text);
  if (whole.size() >= kMaxTokenText || std::strstr(text, delimiters) == nullptr) return;
  if (n < 1) n = 1;
  std::size_t at = 0;
  for (int i = 1;; ++i) {
    at = whole.find_first_not_of(delimiters, at);
    if (at == std::string_view::npos) return;
    std::size_t end = whole.find_first_of(delimiters, at);
    if (end == std::string_view::npos) end = whole.size();
    if (i == n) {
      destination.assign(whole.substr(at, end - at));
      return;
    }
    at = end;
  }
}

std::string UtTimeNow() {
  std::tm t = LocalNow();
  char text[16];
  std::snprintf(text, sizeof text, "%2.2d%2.2d%2.2d", t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

std::string UtDateNow() {
  std::tm t = LocalNow();
  char text[32];
  std::snprintf(text, sizeof text, "%2.2d%2.2d%4.4d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
  return text;
}

int* UtIntCell(int value) {
  g.cell = value;
  return &g.cell;
}

int UtIso646ToLatin1(std::string_view source, std::string& destination) {
  destination.assign(source.size(), '_');
  int result = 0;
  for (std::size_t i = 0; i < source.size(); ++i) {
    auto c = static_cast<unsigned char>(source[i]);
    if (c < 32 || c > 126) {
      result = -1;
      continue;
    }
    destination[i] = static_cast<char>(FrenchToLatin1(c));
  }
  return result;
}
