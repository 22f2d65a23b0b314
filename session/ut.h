// Small shared services of the translator, inside: the n-th token of a text and a boxed integer.
// The table, the date and time and the ISO 646-FRANCE conversion are in session/session.h.
#pragma once

#include <string>
#include <string_view>

#include "session/session.h"

// The n-th token (from 1; 0 or less counts as 1) of text split at any delimiter character.
// Empty when text is null or 256 characters or longer, when it does not contain the whole
// delimiter text, or when it has fewer than n tokens.
void UtNthToken(const char* text, const char* delimiters, int n, std::string& destination);

int* UtIntCell(int value);
