// Message catalogues: up to 30 open catalogue files of "$set" sections and numbered message lines,
// each message addressed by (set, number). A catalogue is read whole when it opens, and its file
// closed; look-ups never touch the file. Failures are results, never messages: a text that
// cannot be found becomes the default or the unknown-message text, so the look-ups never return
// an empty text. Not reentrant; callers on several threads lock around it.
#pragma once

#include <string>
#include <vector>

inline constexpr int kMsgMaxCatalogues = 30;

void MsgInitTable();
int MsgOpenCatalogue(const char* path);
int MsgCloseCatalogue(int catalogue);
int MsgCurrentCatalogue();
void MsgSetCurrentCatalogue(int catalogue);

// The language index chooses the unknown-message text: 0 French, 1 English. The translator's
// language is "FR" and never changes.
int MsgLanguageIndex();
int MsgLanguageIndexF();

// The text of (set, number); the file's escapes "\r\n" and "\n" become CR LF.
std::string MsgGetText(int catalogue, int set, int number, const char* defaultText);

// The text of (set, number) with its placeholders $A$ (texts), $I$ (ints), $R$ (floats) and
// $D$ (doubles) replaced by the given values in order.
std::string MsgFormatText(int catalogue, int set, int number, const char* defaultText,
                          const std::vector<int>& ints, const std::vector<float>& reals,
                          const std::vector<double>& doubles,
                          const std::vector<std::string>& texts);

// The default text when it is given and starts with neither NUL nor a blank, else the
// unknown-message text of the language, filled with the set and the number.
void MsgUnknownText(std::string& buffer, const char* defaultText, int set, int number,
                    int language = MsgLanguageIndex());

void MsgExpandEscapes(std::string& text);
