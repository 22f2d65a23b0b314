#include "cache/qcparam.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

constexpr std::size_t kLongestKeyword = 79;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool SameWord(std::string_view word, std::string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char a = word[i], b = keyword[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

class Words {
 public:
  explicit Words(std::string_view text) : text_(text) {}
  std::optional<std::string_view> Next() {
    while (at_ < text_.size() && IsSeparator(text_[at_])) ++at_;
    if (at_ >= text_.size()) return std::nullopt;
    const std::size_t start = at_;
    while (at_ < text_.size() && !IsSeparator(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }
  std::optional<int> Integer() {
    const std::optional<std::string_view> word = Next();
    if (!word) return std::nullopt;
    std::string_view digits = *word;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
      return std::nullopt;
    return value;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

struct Keyword {
  const char* names[2];
  int codes[2];  // request codes whose retention it bounds; 0 for none
};

constexpr Keyword kRetentionKeywords[] = {
    {{"PsName", "PsNom"}, {27, 0}},
    {{"PsFather", "PsPere"}, {28, 0}},
    {{"PsSon", "PsFils"}, {42, 0}},
    {{"PsRelation", nullptr}, {44, 0}},
    {{"PsComponent", "PsComposant"}, {45, 85}},
    {{"PsDatabase", "PsBase"}, {41, 0}},
};

}  // namespace

std::string QCParamFile::PathFor(const char* adm, const std::string& service) {
  if (adm == nullptr || *adm == '\0') return {};
  if (service.empty() || service == "." || service == ".." ||
      service.find('/') != std::string::npos || service.find('\0') != std::string::npos)
    return {};
  return std::string(adm) + "/" + service + ".qcp";
}

int QCParamFile::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 1;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return 1;
  Parse(text);
  return 0;
}

void QCParamFile::Parse(std::string_view text) {
  Words words(text);
  while (const std::optional<std::string_view> word = words.Next()) {
    if (word->size() > kLongestKeyword) continue;
    if (SameWord(*word, "class") || SameWord(*word, "classe")) {
      const std::optional<int> range = words.Integer();
      const std::optional<int> option = range ? words.Integer() : std::nullopt;
      if (!range || !option) {
        stopped_ = true;
        return;
      }
      ranges_.push_back({*range, *option});
      continue;
    }
    for (const Keyword& keyword : kRetentionKeywords) {
      const bool named = SameWord(*word, keyword.names[0]) ||
                         (keyword.names[1] != nullptr && SameWord(*word, keyword.names[1]));
      if (!named) continue;
      const std::optional<int> bound = words.Integer();
      if (!bound) {
        stopped_ = true;
        return;
      }
      for (const int code : keyword.codes)
        if (code != 0) retentions_.push_back({code, *bound});
      break;
    }
  }
}
