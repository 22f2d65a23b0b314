// Message catalogues, inside: the table of open catalogues and its limit, the language of the
// unknown-message text and the escapes of a message line. Opening, closing, choosing and reading
// catalogues are in platform/platform.h.
#pragma once

#include <string>

#include "platform/platform.h"

inline constexpr int kMsgMaxCatalogues = 30;

void MsgInitTable();

// The language index chooses the unknown-message text: 0 French, 1 English. The translator's
// language is "FR" and never changes.
int MsgLanguageIndex();
int MsgLanguageIndexF();

// The default text when it is given and starts with neither NUL nor a blank, else the
// unknown-message text of the language, filled with the set and the number.
void MsgUnknownText(std::string& buffer, const char* defaultText, int set, int number,
                    int language = MsgLanguageIndex());

void MsgExpandEscapes(std::string& text);
