// The one place the tests instantiate <regex>.
#include "tests/support/pattern.h"

#include <regex>

namespace textpattern {

namespace {

std::vector<std::string> Groups(const std::smatch& match) {
  std::vector<std::string> groups;
  groups.reserve(match.size());
  for (const auto& group : match) groups.push_back(group.str());
  return groups;
}

}  // namespace

struct Pattern::Compiled {
  std::regex expression;
};

Pattern::Pattern(const std::string& expression)
    : compiled_(std::make_unique<const Compiled>(Compiled{std::regex(expression)})) {}

Pattern::~Pattern() = default;

bool Pattern::Matches(const std::string& text) const {
  return std::regex_match(text, compiled_->expression);
}

std::optional<std::vector<std::string>> Pattern::Match(const std::string& text) const {
  std::smatch match;
  if (!std::regex_match(text, match, compiled_->expression)) return std::nullopt;
  return Groups(match);
}

bool Pattern::Finds(const std::string& text) const {
  return std::regex_search(text, compiled_->expression);
}

std::vector<std::vector<std::string>> Pattern::FindAll(const std::string& text) const {
  std::vector<std::vector<std::string>> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), compiled_->expression);
       it != std::sregex_iterator(); ++it)
    found.push_back(Groups(*it));
  return found;
}

}  // namespace textpattern
