// Records of the metafile format. The reader scans the file's buffer and turns CR LF into LF, as
// a text-mode reader would, so files from any producer read alike; offsets stay raw file offsets.
#include "edigeo/mtflrec.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "edigeo/edisyntax.h"
#include "edigeo/mtflmsg.h"

namespace {

bool IsNameRest(int c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Each test fails on a terminator, so no byte past it is read.
bool IsValidName(const char* name) {
  return name[0] >= 'A' && name[0] <= 'Z' && IsNameRest(name[1]) && IsNameRest(name[2]) &&
         name[3] == '\0';
}

constexpr bool IsFormatLetter(int c) {
  switch (c) {
    case 'A':
    case 'C':
    case 'D':
    case 'E':
    case 'I':
    case 'N':
    case 'P':
    case 'R':
    case 'T': return true;
    default: return false;
  }
}

// One logical byte of the file: CR LF reads as LF, every other byte as itself, EOF at the end.
inline int GetByte(MtflFile* file) {
  int c = MtflFileGet(file);
  if (c != '\r') return c;
  int next = MtflFileGet(file);
  if (next == '\n') return '\n';
  // The byte after the CR was just taken from the buffer, so it is still there to give back.
  if (next != EOF) --file->next;
  return c;
}

char Printable(int c) { return c == EOF ? '?' : static_cast<char>(c); }

// The check by name of a record just read (control records and data records).
int CheckRecord(const MtflRecord& r, const char* fileName) {
  bool control = r.nature == 'T' && r.format == ' ';
  auto quoted = [&r] { return MtflQuote(r.value, r.length); };
  auto dump = [&](int number, bool ok) {
    if (!ok) MtflError(number, fileName, r.nature, r.format, r.length, quoted().c_str());
    return ok ? 1 : 0;
  };
  // Data records, the most of a file, are told apart by their nature and format; only names
  // that may be control records' go through the comparisons below.
  const char first = r.name[0];
  if (r.nature != 'T' && r.format != ' ' && first != 'B' && first != 'C' && first != 'T' &&
      first != 'N' && first != 'E')
    return 1;
  if (MtflRecordIs(&r, "BOM"))
    return dump(87, control && r.length > 0 && MtflCheckBomValue(r.value));
  if (MtflRecordIs(&r, "CSE"))
    return dump(88, control && r.length > 0 && MtflCheckCseValue(r.value));
  if (MtflRecordIs(&r, "TEX"))
    return dump(89, control && r.length > 0 && MtflCheckTexValue(r.value));
  if (MtflRecordIs(&r, "NEX")) return dump(90, control && r.length > 0);
  if (MtflRecordIs(&r, "EOM")) return dump(91, control && r.length == 0);
  if (r.nature != 'T' && r.format != ' ') return 1;
  MtflError(92, r.name, fileName, r.nature, r.format, r.length, quoted().c_str());
  return 0;
}

// The one layout of a record: RTY and EOM open a new line first, RID leaves one empty after it.
// Made whole in place and appended at once: every field of every block written passes here.
void AppendRecord(const char (&name)[4], char nature, char format, const char* value,
                  std::size_t length, std::string* out) {
  const bool lineBefore = std::memcmp(name, "RTY", 4) == 0 || std::memcmp(name, "EOM", 4) == 0;
  const bool emptyLineAfter = std::memcmp(name, "RID", 4) == 0;
  char line[2 + 8 + MtflMaxValueLength + 4];
  if (length > MtflMaxValueLength) length = MtflMaxValueLength;
  std::size_t at = 0;
  if (lineBefore) {
    line[at++] = '\r';
    line[at++] = '\n';
  }
  const char head[8] = {name[0],
                        name[1],
                        name[2],
                        nature,
                        format,
                        static_cast<char>('0' + length / 10 % 10),
                        static_cast<char>('0' + length % 10),
                        ':'};
  std::memcpy(line + at, head, sizeof head);
  at += sizeof head;
  if (length > 0) std::memcpy(line + at, value, length);
  at += length;
  line[at++] = '\r';
  line[at++] = '\n';
  if (emptyLineAfter) {
    line[at++] = '\r';
    line[at++] = '\n';
  }
  out->append(line, at);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What each byte may be in a record's head, one look a byte where the head is read at once.
enum HeadClass : unsigned char {
  kNameRest = 1,   // an uppercase letter or a digit
  kNature = 2,     // C, S or T
  kFormat = 4,     // a format letter, or the blank of a control record
  kLengthHigh = 8  // a digit, or the blank of a length under 10
};

constexpr std::array<unsigned char, 256> MakeHeadClasses() {
  std::array<unsigned char, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    unsigned char k = 0;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) k |= kNameRest;
    if (c == 'C' || c == 'S' || c == 'T') k |= kNature;
    if (c == ' ' || IsFormatLetter(c)) k |= kFormat;
    if (c == ' ' || (c >= '0' && c <= '9')) k |= kLengthHigh;
    classes[static_cast<std::size_t>(c)] = k;
  }
  return classes;
}
constexpr std::array<unsigned char, 256> kHeadClasses = MakeHeadClasses();

bool HeadIs(char c, HeadClass k) { return (kHeadClasses[static_cast<unsigned char>(c)] & k) != 0; }

// The length of the value that follows the head of a record whose seven bytes after its first
// letter (two name letters, nature, format, length, ':') are at `at` and all valid; else -1.
int HeadLength(const char* at) {
  const char high = at[4], low = at[5];
  if (!HeadIs(at[0], kNameRest) || !HeadIs(at[1], kNameRest) || !HeadIs(at[2], kNature) ||
      !HeadIs(at[3], kFormat) || !HeadIs(high, kLengthHigh) || !IsDigit(low) || at[6] != ':')
    return -1;
  const unsigned length = (high == ' ' ? 0u : static_cast<unsigned>(high - '0') * 10u) +
                          static_cast<unsigned>(low - '0');
  return length > MtflMaxValueLength ? -1 : static_cast<int>(length);
}

// The head of a record after its first letter taken at once when its seven bytes are whole in
// the buffer, hold no CR and are all valid: the record then has its name, nature, format and
// length, and the value comes next. Otherwise nothing is taken and the reader goes byte by
// byte, saying what is wrong where it is.
bool TakeHead(MtflFile* file, char first, MtflRecord* record) {
  if (file->filled - file->next < 7) return false;
  const char* at = file->ahead.data() + file->next;
  const int length = HeadLength(at);
  if (length < 0) return false;
  record->name[0] = first;
  record->name[1] = at[0];
  record->name[2] = at[1];
  record->name[3] = '\0';
  record->nature = at[2];
  record->format = at[3];
  record->length = static_cast<unsigned short>(length);
  file->next += 7;
  return true;
}

// The value of the record whose head was read (its length set), then the record's check. The
// value is taken where it stands in the buffer when it is whole there and holds no CR (which
// GetByte would join with a following LF); otherwise byte by byte.
int TakeValue(MtflFile* file, const char* fileName, MtflRecord* record) {
  const std::size_t length = record->length;
  const char* ahead = file->ahead.data() + file->next;
  if (file->filled - file->next >= length && std::memchr(ahead, '\r', length) == nullptr) {
    MtflRecordSetValue(length, ahead, record);
    file->next += length;
  } else {
    char value[MtflMaxValueLength + 1];
    for (std::size_t i = 0; i < length; ++i) {
      int v = GetByte(file);
      if (v == EOF) {
        // The record holds no value, as a reset leaves it, whichever way its head was read.
        std::memset(record->value, 0, sizeof record->value);
        MtflError(81, fileName);
        return 0;
      }
      value[i] = static_cast<char>(v);
    }
    MtflRecordSetValue(length, value, record);
  }
  return CheckRecord(*record, fileName);
}

}  // namespace

int MtflRecordCreate(const char* name, MtflRecord* record) {
  MtflRecordReset(record);
  if (name == nullptr || !IsValidName(name)) {
    MtflError(150, name == nullptr ? "" : name);
    return 0;
  }
  std::memcpy(record->name, name, 4);
  return 1;
}

void MtflRecordReset(MtflRecord* record) {
  std::memset(record, 0, sizeof *record);
  record->nature = '?';
  record->format = '?';
}

const char* MtflRecordName(const MtflRecord* record) { return record->name; }
char MtflRecordNature(const MtflRecord* record) { return record->nature; }
char MtflRecordFormat(const MtflRecord* record) { return record->format; }

const char* MtflRecordValue(const MtflRecord* record, unsigned short* length) {
  *length = record->length;
  return record->value;
}

void MtflRecordSetNature(char nature, MtflRecord* record) { record->nature = nature; }
void MtflRecordSetFormat(char format, MtflRecord* record) { record->format = format; }

int MtflRecordSetValue(std::size_t length, const char* value, MtflRecord* record) {
  if (length > MtflMaxValueLength) return 0;
  if (length > 0) std::memcpy(record->value, value, length);
  record->value[length] = '\0';
  record->length = static_cast<unsigned short>(length);
  return 1;
}

int MtflCheckIdentifier(const char* text) {
  // Letters, digits and "_" only, as the A format; an empty identifier passes here.
  const std::size_t length = std::strlen(text);
  if (length == 0 || EdiCheckA(text, length)) return 1;
  MtflWarning(151, MtflQuote(text, length).c_str());
  return 0;
}

int MtflCheckBomValue(const char* text) {
  std::size_t length = std::strlen(text);
  int points = 0;
  bool ok = length > 0 && text[0] != '.' && text[length - 1] != '.';
  for (std::size_t i = 0; ok && i < length; ++i) {
    if (text[i] == '.')
      ok = ++points <= 1;
    else
      ok = IsNameRest(static_cast<unsigned char>(text[i]));
  }
  if (!ok) MtflWarning(161, MtflQuote(text, length).c_str());
  return ok ? 1 : 0;
}

int MtflCheckCseValue(const char* text) {
  if (EdiCharsetByName(text) != 0) return 1;
  MtflWarning(162, MtflQuote(text, std::strlen(text)).c_str());
  return 0;
}

int MtflCheckTexValue(const char* text) {
  if (EdiCharsetByName(text) != 0) return 1;
  MtflWarning(163, MtflQuote(text, std::strlen(text)).c_str());
  return 0;
}

namespace {

// A data record whose value no check reads: not RTY, which a block reader keeps, and not named
// as a control record, which the check refuses whatever its value.
bool ValueUnread(const char* name, char nature, char format) {
  if (nature == 'T' || format == ' ') return false;
  auto is = [name](const char(&other)[4]) { return std::memcmp(name, other, 3) == 0; };
  switch (name[0]) {
    case 'R': return !is("RTY");
    case 'B':
    case 'C':
    case 'T':
    case 'N':
    case 'E': return !is("BOM") && !is("CSE") && !is("TEX") && !is("NEX") && !is("EOM");
    default: return true;
  }
}

// The value is passed over where reading it would copy it and accept it unseen: whole in the
// buffer, with no CR that would join a following LF.
bool PassValue(MtflFile* file, MtflRecord* record) {
  const std::size_t length = record->length;
  const char* ahead = file->ahead.data() + file->next;
  if (!ValueUnread(record->name, record->nature, record->format) ||
      file->filled - file->next < length || std::memchr(ahead, '\r', length) != nullptr)
    return false;
  file->next += length;
  record->length = 0;
  record->value[0] = '\0';
  return true;
}

int ReadRecord(MtflFile* file, const char* fileName, MtflRecord* record, long* position,
               bool skim) {
  MtflRecordReset(record);
  int c;
  do {
    c = GetByte(file);
  } while (c != EOF && !(c >= 'A' && c <= 'Z'));
  if (c == EOF) {
    MtflError(81, fileName);
    return 0;
  }
  *position = static_cast<long>(MtflFileTell(file));
  if (TakeHead(file, static_cast<char>(c), record))
    return skim && PassValue(file, record) ? 1 : TakeValue(file, fileName, record);

  char name[4] = {static_cast<char>(c), '\0', '\0', '\0'};
  for (int i = 1; i < 3; ++i) {
    int n = GetByte(file);
    if (n == EOF) {
      MtflError(81, fileName);
      return 0;
    }
    name[i] = static_cast<char>(n);
  }
  if (!MtflRecordCreate(name, record)) {
    MtflError(82, name, fileName, name);
    return 0;
  }

  int nature = GetByte(file);
  if (nature != 'C' && nature != 'S' && nature != 'T') {
    MtflError(83, name, fileName, Printable(nature));
    return 0;
  }
  int format = GetByte(file);
  if (format != ' ' && !IsFormatLetter(format)) {
    MtflError(84, name, fileName, Printable(format));
    return 0;
  }
  int high = GetByte(file);
  if (high != ' ' && !(high >= '0' && high <= '9')) {
    MtflError(85, name, fileName, Printable(high), '?');
    return 0;
  }
  int low = GetByte(file);
  unsigned length = (high == ' ' ? 0u : static_cast<unsigned>(high - '0') * 10u) +
                    static_cast<unsigned>(low - '0');
  if (!(low >= '0' && low <= '9') || length > MtflMaxValueLength) {
    MtflError(85, name, fileName, Printable(high), Printable(low));
    return 0;
  }
  int delimiter = GetByte(file);
  if (delimiter != ':') {
    MtflError(86, name, fileName, Printable(delimiter));
    return 0;
  }
  MtflRecordSetNature(static_cast<char>(nature), record);
  MtflRecordSetFormat(static_cast<char>(format), record);
  record->length = static_cast<unsigned short>(length);
  return TakeValue(file, fileName, record);
}

}  // namespace

namespace {

// Whatever lies between records is passed over as GetByte would; a record whose head is whole
// in the buffer and valid is taken there without a reset, and only a record that is not goes
// byte by byte, where each fault is told. A skim passes over the values that no check reads.
int NextRecord(MtflFile* file, const char* fileName, MtflRecord* record, long* position,
               bool skim) {
  const char* bytes = file->ahead.data();
  std::size_t at = file->next;
  while (at < file->filled && !(bytes[at] >= 'A' && bytes[at] <= 'Z')) ++at;
  file->next = at;
  if (at < file->filled) {
    file->next = at + 1;
    const long first = static_cast<long>(MtflFileTell(file));
    if (TakeHead(file, bytes[at], record)) {
      *position = first;
      if (skim && PassValue(file, record)) return 1;
      return TakeValue(file, fileName, record);
    }
    file->next = at;
  }
  return ReadRecord(file, fileName, record, position, skim);
}

}  // namespace

int MtflReadRecord(MtflFile* file, const char* fileName, MtflRecord* record, long* position) {
  return NextRecord(file, fileName, record, position, false);
}

int MtflSkimRecord(MtflFile* file, const char* fileName, MtflRecord* record, long* position) {
  return NextRecord(file, fileName, record, position, true);
}

void MtflPassRecords(MtflFile* file) {
  const char* bytes = file->ahead.data();
  const std::size_t filled = file->filled;
  std::size_t at = file->next;
  while (true) {
    while (at < filled && !(bytes[at] >= 'A' && bytes[at] <= 'Z')) ++at;
    // The first letter and the seven bytes after it, then the value, whole in the buffer.
    if (filled - at < 8) break;
    const char* record = bytes + at;
    const int length = HeadLength(record + 1);
    if (length < 0 || !ValueUnread(record, record[3], record[4]) ||
        filled - at - 8 < static_cast<std::size_t>(length) ||
        std::memchr(record + 8, '\r', static_cast<std::size_t>(length)) != nullptr)
      break;
    at += 8 + static_cast<std::size_t>(length);
  }
  file->next = at;
}

void MtflFormatRecord(const MtflRecord* record, std::string* out) {
  AppendRecord(record->name, record->nature, record->format, record->value, record->length, out);
}

void MtflAppendFieldRecords(const MtflField* field, std::size_t length, const char* value,
                            std::string* out) {
  if (field->charset != 0) {
    const char* charsetName = EdiCharsetName(field->charset);
    AppendRecord("TEX", 'T', ' ', charsetName, std::strlen(charsetName), out);
  }
  std::size_t piece = length < MtflMaxValueLength ? length : MtflMaxValueLength;
  AppendRecord(field->name, field->nature, field->format, value, piece, out);
  for (std::size_t done = piece; done < length; done += piece) {
    piece = length - done < MtflMaxValueLength ? length - done : MtflMaxValueLength;
    AppendRecord("NEX", 'T', ' ', value + done, piece, out);
  }
}

int MtflSplitField(const MtflField* field, std::string* out, std::vector<MtflRecordEnd>* ends) {
  const std::size_t length = field->value == nullptr ? 0 : field->length;
  const char* value = field->value == nullptr ? "" : field->value;
  // One pass over values that are mostly a few bytes long.
  for (std::size_t i = 0; i < length; ++i)
    if (value[i] == '\r' || value[i] == '\n') return 0;
  if (!IsValidName(field->name)) {
    MtflError(150, field->name);
    MtflError(112, field->name, field->name);
    return 0;
  }
  auto noteEnd = [&](const char(&name)[4]) {
    if (ends == nullptr) return;
    MtflRecordEnd end{out->size(), {}};
    std::memcpy(end.name, name, sizeof end.name);
    ends->push_back(end);
  };
  if (field->charset != 0) {
    const char* charsetName = EdiCharsetName(field->charset);
    AppendRecord("TEX", 'T', ' ', charsetName, std::strlen(charsetName), out);
    noteEnd("TEX");
  }
  std::size_t piece = length < MtflMaxValueLength ? length : MtflMaxValueLength;
  AppendRecord(field->name, field->nature, field->format, value, piece, out);
  noteEnd(field->name);
  for (std::size_t done = piece; done < length; done += piece) {
    piece = length - done < MtflMaxValueLength ? length - done : MtflMaxValueLength;
    AppendRecord("NEX", 'T', ' ', value + done, piece, out);
    noteEnd("NEX");
  }
  return 1;
}

int MtflJoinRecords(const std::vector<MtflRecord>& records, MtflField* field) {
  if (records.empty()) {
    MtflError(115);
    return 0;
  }
  // Most fields are one data record whose parts pass every check: made without the setters.
  const MtflRecord& only = records[0];
  if (records.size() == 1 &&
      MtflFieldMakeChecked(only.name, only.nature, only.format, only.length, only.value, field))
    return 1;
  std::size_t main = 0;
  int charset = 0;
  if (MtflRecordIs(&records[0], "TEX")) {
    charset = EdiCharsetByName(records[0].value);
    if (charset == 0) {
      MtflError(116, MtflQuote(records[0].value, records[0].length).c_str());
      return 0;
    }
    if (records.size() < 2) {
      MtflError(117);
      return 0;
    }
    main = 1;
  }
  const MtflRecord& head = records[main];
  if (!MtflFieldCreate(head.name, field)) {
    MtflError(118, head.name, head.name);
    return 0;
  }
  // Most fields hold one record: its value is used where it stands.
  std::string joined;
  std::string_view value(head.value, head.length);
  if (records.size() > main + 1) {
    for (std::size_t i = main; i < records.size(); ++i)
      joined.append(records[i].value, records[i].length);
    value = joined;
  }

  int ok = 1;
  if (!MtflFieldSetNature(head.nature, field)) {
    MtflError(119, head.name, head.nature);
    ok = 0;
  } else if (!MtflFieldSetFormat(head.format, field)) {
    MtflError(120, head.name, head.format);
    ok = 0;
  } else if (charset != 0 && !MtflFieldSetCharset(charset, field)) {
    MtflError(121, head.name, EdiCharsetName(charset));
    ok = 0;
  } else if (!MtflFieldSetValue(value.size(), value.data(), field)) {
    MtflError(123, head.name, MtflQuote(value.data(), value.size()).c_str());
    ok = 0;
  }
  if (!ok) MtflFieldDestroy(field);
  return ok;
}
