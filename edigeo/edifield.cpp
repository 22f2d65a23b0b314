// Field layer. Values reach the metafile layer already formatted. A caller's text is checked
// there, and CR and LF are refused here, since a line end inside a value cannot be told from the
// record's own line end by a reader; a number or reference our formatters wrote is in its format
// by construction and goes in without a second check.
#include "edigeo/edifield.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "edigeo/edisyntax.h"
#include "edigeo/feiv.h"
#include "edigeo/mtflmsg.h"

namespace {

struct EdiReportState {
  unsigned headerRank = 0;
  int lastError = 0;
  std::string formatted;  // the number or reference being formatted: they come by the million
};
EdiReportState state;

constexpr int FirstMessage = 1206;

// The builder's messages 1206 to 1223, those of the field layer.
const char* const FieldMessages[] = {
    /* 1206 */ "Construction du champ EDIGeO '%s'\nImpossible de construire le champ",
    /* 1207 */ "Construction du champ EDIGeO '%s'\nImpossible d'assigner la nature du champ",
    /* 1208 */ "Construction du champ EDIGeO '%s'\nImpossible d'assigner le format du champ'",
    /* 1209 */
    "Construction du champ EDIGeO '%s'\nImpossible d'assigner la valeur du champ\nValeur : '%s'",
    /* 1210 */ "Construction du champ EDIGeO '%s'\nImpossible d'assigner le champ au bloc",
    /* 1211 */
    "Construction du champ EDIGeO '%s' de type C\nImpossible de convertir la valeur (%lf,%lf,%lf)",
    /* 1212 */
    "Construction du champ EDIGeO '%s' de type E\nImpossible de convertir la valeur '%lf'",
    /* 1213 */
    "Construction du champ EDIGeO '%s' de type I\nImpossible de convertir la valeur '%ld'",
    /* 1214 */
    "Construction du champ EDIGeO '%s' de type N\nImpossible de convertir la valeur '%lu'",
    /* 1215 */
    "Construction du champ EDIGeO '%s' de type P\nImpossible de convertir la valeur (%s,%s,%d,%s)",
    /* 1216 */
    "Construction du champ EDIGeO '%s' de type R\nImpossible de convertir la valeur '%lf'",
    /* 1217 */
    "Construction du champ EDIGeO '%s' de type T\nValeur non conforme au jeu de caracteres\nValeur "
    ": '%s'",
    /* 1218 */ "Construction du champ EDIGeO '%s' de type T\nImpossible de construire le champ",
    /* 1219 */
    "Construction du champ EDIGeO '%s' de type T\nImpossible d'assigner la nature du champ",
    /* 1220 */
    "Construction du champ EDIGeO '%s' de type T\nImpossible d'assigner le format du champ",
    /* 1221 */
    "Construction du champ EDIGeO '%s' de type T\nImpossible d'assigner le jeu de caracteres du "
    "champ",
    /* 1222 */
    "Construction du champ EDIGeO '%s' de type T\nImpossible d'assigner la valeur du champ\nValeur "
    ": '%s'",
    /* 1223 */
    "Construction du champ EDIGeO '%s' de type T\nImpossible d'assigner le champ au bloc",
};

// Formats a field-layer message, reports it and returns 0 for the caller to pass on.
int Fail(int number, ...) {
  const char* format = FieldMessages[number - FirstMessage];
  std::va_list args;
  va_start(args, number);
  std::string text = FeivFormat(format, args);
  va_end(args);
  EdiReportError(number, text);
  return 0;
}

const char* Code(const char* code) { return code == nullptr ? "" : code; }
const char* Text(const char* text) { return text == nullptr ? "" : text; }

bool HasLineEnd(const char* value) { return std::strpbrk(value, "\r\n") != nullptr; }

char NatureOf(char format) { return format == 'C' || format == 'P' ? 'C' : 'S'; }

// Builds a field and appends it; `messages` holds the numbers for create, nature, format,
// charset (0 when none is set), value and append.
struct Steps {
  int create, nature, format, charset, value, append;
};

// How a value reaches its field: a caller's text is checked, one of our formatters' is not (it
// wrote the value in its format, without a line end).
enum class Value { Given, Formatted };

int Build(const char* code, char nature, char format, int charset, const char* value,
          std::size_t length, Value kind, const Steps& steps, MtflBlock* block) {
  MtflField field{};
  if (!MtflFieldCreate(code, &field)) return Fail(steps.create, Code(code));
  int failed = 0;
  if (!MtflFieldSetNature(nature, &field))
    failed = steps.nature;
  else if (!MtflFieldSetFormat(format, &field))
    failed = steps.format;
  else if (charset != 0 && !MtflFieldSetCharset(charset, &field))
    failed = steps.charset;
  else if (block != nullptr && block->records != nullptr) {
    // A block made to be written takes the value where it stands, formatted at once.
    const int put = MtflBlockPutField(&field, length, value, kind == Value::Given, block);
    if (put == 1) return 1;
    failed = put == 0 ? steps.value : steps.append;
  } else if (kind == Value::Formatted
                 ? !MtflFieldSetFormattedValue(length, value, &field)
                 : HasLineEnd(value) || !MtflFieldSetValue(length, value, &field))
    failed = steps.value;
  else if (!MtflBlockAddField(&field, block))
    failed = steps.append;
  if (failed == 0) return 1;
  MtflFieldDestroy(&field);
  if (failed == steps.value) return Fail(failed, Code(code), MtflQuote(value, length).c_str());
  return Fail(failed, Code(code));
}

constexpr Steps PlainSteps{1206, 1207, 1208, 0, 1209, 1210};
constexpr Steps TextSteps{1218, 1219, 1220, 1221, 1222, 1223};

}  // namespace

unsigned EdiHeaderRank() { return state.headerRank; }
void EdiSetHeaderRank(unsigned rank) { state.headerRank = rank; }
int EdiLastError() { return state.lastError; }

void EdiReportError(int number, const std::string& text) {
  state.lastError = number;
  PrintError(state.headerRank, FeivFatal, number, text.c_str());
  std::fflush(stdout);
}

int EdiAddField(const char* code, char nature, char format, const char* value, MtflBlock* block) {
  const char* text = Text(value);
  return Build(code, nature, format, 0, text, std::strlen(text), Value::Given, PlainSteps, block);
}

namespace {

// The value the formatter left in state.formatted.
int AddFormatted(const char* code, char nature, char format, MtflBlock* block) {
  return Build(code, nature, format, 0, state.formatted.data(), state.formatted.size(),
               Value::Formatted, PlainSteps, block);
}

}  // namespace

int EdiAddEmptyField(const char* code, char format, MtflBlock* block) {
  return EdiAddField(code, NatureOf(format), format, "", block);
}

int EdiAddFieldA(const char* code, const char* text, MtflBlock* block) {
  return EdiAddField(code, 'S', 'A', text, block);
}

int EdiAddFieldD(const char* code, const char* date, MtflBlock* block) {
  return EdiAddField(code, 'S', 'D', date, block);
}

int EdiAddFieldI(const char* code, int32_t value, MtflBlock* block) {
  uint16_t length = 0;
  if (!EdiFormatI(value, length, state.formatted))
    return Fail(1213, Code(code), static_cast<long>(value));
  return AddFormatted(code, 'S', 'I', block);
}

int EdiAddFieldN(const char* code, uint32_t value, MtflBlock* block) {
  uint16_t length = 0;
  if (!EdiFormatN(value, length, state.formatted))
    return Fail(1214, Code(code), static_cast<unsigned long>(value));
  return AddFormatted(code, 'S', 'N', block);
}

int EdiAddFieldR(const char* code, double value, int16_t decimals, MtflBlock* block) {
  uint16_t length = 0;
  if (!EdiFormatR(value, decimals, length, state.formatted)) return Fail(1216, Code(code), value);
  return AddFormatted(code, 'S', 'R', block);
}

int EdiAddFieldE(const char* code, double value, int16_t decimals, int16_t exponentDigits,
                 MtflBlock* block) {
  uint16_t length = 0;
  int16_t width = static_cast<int16_t>(exponentDigits + 1);
  if (!EdiFormatE(value, decimals, width, length, state.formatted))
    return Fail(1212, Code(code), value);
  return AddFormatted(code, 'S', 'E', block);
}

int EdiAddFieldC(const char* code, const EdiPoint* point, int dimension, int16_t xyDecimals,
                 int16_t zDecimals, MtflBlock* block) {
  uint16_t length = 0;
  if (!EdiFormatC(dimension == 3 ? 1 : 0, point->x, point->y, point->z, xyDecimals, zDecimals,
                  length, state.formatted))
    return Fail(1211, Code(code), point->x, point->y, point->z);
  return AddFormatted(code, 'C', 'C', block);
}

int EdiAddFieldP(const char* code, const EdiReference* reference, MtflBlock* block) {
  if (!EdiFormatP(reference->lot, reference->subset, reference->type, reference->block,
                  state.formatted))
    return Fail(1215, Code(code), Text(reference->lot), Text(reference->subset), reference->type,
                Text(reference->block));
  return AddFormatted(code, 'C', 'P', block);
}

int EdiAddFieldT(const char* code, const EdiText* text, int metafileCharset, MtflBlock* block) {
  const char* value = text == nullptr ? "" : Text(text->text);
  int own = text == nullptr ? 0 : text->charset;
  std::size_t length = std::strlen(value);
  if (length > 0 && !EdiCheckT(value, length, own != 0 ? own : metafileCharset))
    return Fail(1217, Code(code), MtflQuote(value, length).c_str());
  int charset = own != 0 && own != metafileCharset && length > 0 ? own : 0;
  return Build(code, 'S', 'T', charset, value, length, Value::Given, TextSteps, block);
}
