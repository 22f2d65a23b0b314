// Message look-up and formatting for the builder. The text is formatted twice (size, then
// content) so that arguments of any length fit.
#include "edigeo/edimsg.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

namespace {

const EdiMessage* Find(const EdiMessage* table, std::size_t count, int number) {
  const EdiMessage* end = table + count;
  const EdiMessage* found = std::lower_bound(
      table, end, number, [](const EdiMessage& entry, int wanted) { return entry.number < wanted; });
  return found != end && found->number == number ? found : nullptr;
}

}  // namespace

const char* EdiMessageText(int number) {
  const std::pair<const EdiMessage*, std::size_t> tables[] = {
      {EdiMessageTable, EdiMessageCount},
      {EdiScdMessageTable, EdiScdMessageCount},
      {EdiQalMessageTable, EdiQalMessageCount},
      {EdiVecMessageTable, EdiVecMessageCount},
  };
  for (const auto& [table, count] : tables)
    if (const EdiMessage* found = Find(table, count, number)) return found->text;
  return nullptr;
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
