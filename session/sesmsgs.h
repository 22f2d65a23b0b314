// The list of every catalogue message that the translator writes: class, number and the number of
// text parameters it passes. The shipped catalogue is checked against this list, so a message
// added in code without its catalogue line (or with a different parameter count) is caught.
#pragma once

#include <span>

struct SesMessageSpec {
  const char* className;
  int number;
  int params;
};

std::span<const SesMessageSpec> SesMessageList();

// The SesErrorCode values that SesReportError turns into "ER" messages of their absolute value.
bool SesKnownErrorCode(int code);
