// Message look-up and formatting for the builder.
#include "edigeo/edimsg.h"

#include <algorithm>
#include <cstdarg>
#include <string>

#include "edigeo/feiv.h"

const char* EdiMessageText(int number) {
  const EdiMessage* end = EdiMessageTable + EdiMessageCount;
  const EdiMessage* found =
      std::lower_bound(EdiMessageTable, end, number,
                       [](const EdiMessage& entry, int wanted) { return entry.number < wanted; });
  return found != end && found->number == number ? found->text : nullptr;
}

int EdiFail(int number, ...) {
  const char* format = EdiMessageText(number);
  std::string text;
  if (format != nullptr) {
    std::va_list args;
    va_start(args, number);
    text = FeivFormat(format, args);
    va_end(args);
  }
  EdiReportError(number, text);
  return 0;
}
