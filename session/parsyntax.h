// What the parameter-file scanner and parser share with the model: the texts of the tokens,
// the three working lists, the line count, and one call per item and per section end that hands
// the item to its builder, runs the section's checks and logs every problem. Only par.l, par.y
// and parsyntax.cpp include it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Every token and grammar symbol carries the index of its text.
int ParKeepText(std::string_view text);
const std::string& ParText(int index);
int ParAbsentText();

// Scanner: next token code, 0 at the end of the input.
int ParScan();
void ParScanStart(FILE* in, FILE* echo);
void ParScanStop();
// Current line (one less at the end of an input that ends with a newline) and last token text.
int ParScanLine();
const std::string& ParScanToken();

int ParParse();
void ParSyntaxError(const char* text);
// Start of a parse: no texts, empty lists, no section seen. True once the file was accepted.
void ParResetParse();
bool ParAccepted();

enum class ParList { A, B, C };
void ParPush(ParList list, int text);
void ParClearLists();

enum class ParSection { General, Tavo, Edigeo, Equiv };
enum class ParKeyword {
  OriSymb,
  Fmult,
  Mout,
  Jeu,
  Nomencl,
  Auteur,
  Destina,
  Info,
  NbSeTopo,
  DimCoord,
  SysCoord,
  CMin,
  CMax
};

// A product-model name: "SX" 1 when it is longer than 8 characters.
void ParCheckNameLength(int name);

void ParItemGeneral(ParKeyword keyword, std::initializer_list<int> values);
void ParItemTcar(int number, int size1, int size2, int size3, int name);
void ParItemCompo(int code, int kind, int designated);
// The definition stands in list B as five entries.
void ParItemDonnee();
void ParItemRela(int name, int kind);
void ParItemObjet(int name, int code, int text, int kind);
void ParItemAttri(int name, int ident, int text, int category, int format, int width, int decimals,
                  int expWidth, int unit, int tcar);
void ParItemQuali(int name, int text1, int text2, int text3, int text4);
void ParItemRelse(int name, int ident, int text, int category, int minimum, int maximum);
void ParItemRelco(int name, int kind, int minimum, int maximum);
void ParItemEquivCo(int code, int objet, int kind);
void ParItemEquivRr(int rela, int code, int direction, int erel);
// A syntax error was recovered at its ";".
void ParItemRecovered();

void ParSectionEnd(ParSection section);
void ParFileEnd();
