// Message look-up and formatting for the builder. The text is formatted twice (size, then
// content) so that arguments of any length fit.
#include "edigeo/edimsg.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

const char* EdiMessageText(int number) {
  const EdiMessage* end = EdiMessageTable + EdiMessageCount;
  const EdiMessage* found = std::lower_bound(
      EdiMessageTable, end, number,
      [](const EdiMessage& entry, int wanted) { return entry.number < wanted; });
  return found != end && found->number == number ? found->text : nullptr;
}

int EdiFail(int number, ...) {
  const char* format = EdiMessageText(number);
  std::string text;
  if (format != nullptr) {
    std::va_list args;
    va_start(args, number);
    std::va_list copy;
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size > 0) {
      text.resize(static_cast<std::size_t>(size) + 1);
      std::vsnprintf(text.data(), text.size(), format, args);
      text.resize(static_cast<std::size_t>(size));
    }
    va_end(args);
  }
  EdiReportError(number, text);
  return 0;
}
