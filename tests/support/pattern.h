// Regular expressions for the tests, compiled once in a library of their own. The templates of
// <regex>, instantiated in a test source, cost that source more compile time under the
// sanitizers than all its cases together; a test matches through a Pattern instead. Patterns are
// ECMAScript, as std::regex reads them by default.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace textpattern {

class Pattern {
 public:
  // An expression that does not parse throws std::regex_error, as std::regex does.
  explicit Pattern(const std::string& expression);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // The whole text matches.
  bool Matches(const std::string& text) const;
  // The groups of a whole match, the whole text first; nothing when it does not match.
  std::optional<std::vector<std::string>> Match(const std::string& text) const;
  // A match somewhere in the text.
  bool Finds(const std::string& text) const;
  // The groups of each match in the text, in order, each with the whole match first.
  std::vector<std::vector<std::string>> FindAll(const std::string& text) const;

 private:
  struct Compiled;
  std::unique_ptr<const Compiled> compiled_;
};

}  // namespace textpattern
