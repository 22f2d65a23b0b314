// An owned text of the cache server that may be null; a null text reads as "". Copies own their
// characters; formatting sizes its text from the format and arguments, numbers in the C form.
#pragma once

#include <string>

class QCString {
 public:
  QCString() = default;
  explicit QCString(const char* text) { Assign(text); }

  // A copy of the text; null makes the string null.
  void Assign(const char* text);
  // A copy without trailing blanks.
  void TrimRight(QCString& out) const;
  // Upper case in place (ASCII letters).
  void Upper();
  // Up to length characters from start (-1: to the end); a length of 0, or below -1, gives null.
  void Mid(int start, int length, QCString& out) const;
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  bool IsNull() const { return null_; }
  const char* c_str() const { return text_.c_str(); }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
  bool null_ = true;
};
