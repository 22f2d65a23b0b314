#include "cache/qcstring.h"

#include <locale.h>

#include <cstdarg>
#include <cstdio>

void QCString::Assign(const char* text) {
  null_ = text == nullptr;
  text_ = null_ ? std::string() : std::string(text);
}

void QCString::TrimRight(QCString& out) const {
  out.null_ = null_;
  const std::size_t last = text_.find_last_not_of(' ');
  out.text_ = last == std::string::npos ? std::string() : text_.substr(0, last + 1);
}

void QCString::Upper() {
  for (char& c : text_)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void QCString::Mid(int start, int length, QCString& out) const {
  if (length == 0 || length < -1) {
    out.Assign(nullptr);
    return;
  }
  const std::size_t from = start < 0 ? 0 : std::min(static_cast<std::size_t>(start), text_.size());
  out.text_ =
      length == -1 ? text_.substr(from) : text_.substr(from, static_cast<std::size_t>(length));
  out.null_ = false;
}

void QCString::Format(const char* format, ...) {
  // Numbers in the C form whatever locale the program runs in.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const locale_t previous = uselocale(cLocale);
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (size > 0) {
    text.resize(static_cast<std::size_t>(size) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(size));
  }
  va_end(again);
  uselocale(previous);
  text_ = std::move(text);
  null_ = false;
}
