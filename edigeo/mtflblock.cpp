// Blocks and fields of the metafile layer: in-memory objects that callers build before writing
// and receive when reading. A field's value is heap memory with a terminator; a block owns the
// values of the fields it holds, and hands out copies that share them.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "edigeo/edisyntax.h"
#include "edigeo/mtfl.h"
#include "edigeo/mtflmsg.h"
#include "edigeo/mtflrec.h"
#include "edigeo/pile.h"

namespace {

// Storage for short values, all of one size, kept when given back for the next values of the
// thread: a block read holds a value per field (an arc's points by the hundred) and is freed
// whole before the next one is read, more pieces at once than the allocator keeps at hand.
// Every value of up to kShortValue bytes with its terminator has that size, so a value given
// back is known by its length; at most kSpareMax are kept, freed with the thread.
constexpr std::size_t kShortValue = 80;
static_assert(kShortValue > MtflMaxValueLength);
constexpr int kSpareMax = 4096;

struct SpareValues {
  std::vector<char*> kept;
  ~SpareValues() {
    for (char* value : kept) std::free(value);
  }
};
thread_local SpareValues spare;

char* NewValue(std::size_t length) {
  if (length + 1 > kShortValue) return static_cast<char*>(std::malloc(length + 1));
  if (spare.kept.empty()) return static_cast<char*>(std::malloc(kShortValue));
  char* value = spare.kept.back();
  spare.kept.pop_back();
  return value;
}

void FreeValue(char* value, std::size_t length) {
  if (value == nullptr) return;
  if (length + 1 > kShortValue || spare.kept.size() >= kSpareMax) {
    std::free(value);
    return;
  }
  if (spare.kept.capacity() == 0) spare.kept.reserve(kSpareMax);
  spare.kept.push_back(value);
}

// The records of the blocks made to be written, kept for the next one of the thread: such
// blocks are made, written and destroyed one at a time, several a parcel. Kept only while it
// holds at most kSpareRecordsMax bytes, so that one arc of many points leaves nothing behind.
constexpr std::size_t kSpareRecordsMax = 64 * 1024;

struct SpareRecords {
  std::string* kept = nullptr;
  ~SpareRecords() { delete kept; }
};
thread_local SpareRecords spareRecords;

std::string* NewRecords() {
  std::string* records = spareRecords.kept;
  spareRecords.kept = nullptr;
  if (records == nullptr) return new (std::nothrow) std::string();
  records->clear();
  return records;
}

void FreeRecords(std::string* records) {
  if (records == nullptr) return;
  if (spareRecords.kept != nullptr || records->capacity() > kSpareRecordsMax) {
    delete records;
    return;
  }
  spareRecords.kept = records;
}

bool IsConstructed(const MtflField* field) { return field != nullptr && field->name[0] != '\0'; }
bool IsConstructed(const MtflBlock* block) { return block != nullptr && block->type != 0; }

const char* TypeName(const MtflBlock* block) { return EdiBlockTypeName(block->type); }
const char* IdText(const MtflBlock* block) { return block->id == nullptr ? "" : block->id; }

std::string Quote(const MtflField* field) {
  return field->value == nullptr ? std::string() : MtflQuote(field->value, field->length);
}

bool IsFormatLetter(char c) {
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

int CheckByFormat(char format, const char* value, std::size_t length) {
  switch (format) {
    case 'A': return EdiCheckA(value, length);
    case 'C': return EdiCheckC(value, length);
    case 'D': return EdiCheckD(value, length);
    case 'E': return EdiCheckE(value, length);
    case 'I': return EdiCheckI(value, length);
    case 'N': return EdiCheckN(value, length);
    case 'P': return EdiCheckP(value, length);
    case 'R': return EdiCheckR(value, length);
    default: return 0;
  }
}

}  // namespace

int MtflBlockCreate(int type, MtflBlock* block) {
  if (type < 1 || type > 29) {
    MtflError(95);
    return 0;
  }
  block->type = type;
  block->id = nullptr;
  block->position = 0;
  block->records = nullptr;
  PileInit(&block->fields, sizeof(MtflField));
  return 1;
}

int MtflBlockCreateToWrite(int type, MtflBlock* block) {
  if (!MtflBlockCreate(type, block)) return 0;
  block->records = NewRecords();
  if (block->records != nullptr) return 1;
  MtflError(1);
  block->type = 0;
  return 0;
}

int MtflBlockDestroy(MtflBlock* block) {
  if (!IsConstructed(block)) {
    MtflError(96);
    return 0;
  }
  // The values are given back in one walk, then the nodes all at once.
  const auto count = static_cast<uint32_t>(block->fields.count);
  for (uint32_t rank = 1; rank <= count; ++rank) {
    const void* held = PileAt(&block->fields, rank);
    MtflField field{};
    if (held != nullptr) field = *static_cast<const MtflField*>(held);
    if (held == nullptr || !IsConstructed(&field)) {
      // As when the fields were taken out one by one: those whose values were given back leave
      // the block, and the faulty one with them.
      MtflField dropped;
      for (uint32_t before = 1; before < rank; ++before) PilePopFront(&block->fields, &dropped);
      if (held == nullptr) {
        MtflError(97, TypeName(block), IdText(block), rank);
        return 0;
      }
      PilePopFront(&block->fields, &dropped);
      MtflFieldDestroy(&field);
      MtflError(98, TypeName(block), IdText(block), rank);
      return 0;
    }
    FreeValue(field.value, field.length);
  }
  std::free(block->id);
  block->id = nullptr;
  block->type = 0;
  block->position = 0;
  FreeRecords(block->records);
  block->records = nullptr;
  PileClear(&block->fields);
  return 1;
}

int MtflBlockType(const MtflBlock* block, int* type) {
  *type = 0;
  if (!IsConstructed(block)) {
    MtflError(99);
    return 0;
  }
  *type = block->type;
  return 1;
}

int MtflBlockId(const MtflBlock* block, const char** id) {
  *id = "";
  if (!IsConstructed(block)) {
    MtflError(100);
    return 0;
  }
  *id = IdText(block);
  return 1;
}

int MtflBlockPosition(const MtflBlock* block, long* position) {
  *position = 0;
  if (!IsConstructed(block)) {
    MtflError(102);
    return 0;
  }
  *position = block->position;
  return 1;
}

int MtflBlockFieldCount(const MtflBlock* block, unsigned long* count) {
  *count = 0;
  if (!IsConstructed(block)) {
    MtflError(101);
    return 0;
  }
  *count = static_cast<unsigned long>(block->fields.count);
  return 1;
}

int MtflBlockField(unsigned long rank, const MtflBlock* block, MtflField* field) {
  if (!IsConstructed(block)) {
    MtflError(103);
    return 0;
  }
  unsigned long count = static_cast<unsigned long>(block->fields.count);
  if (rank < 1 || rank > count) {
    MtflError(104, rank, TypeName(block), IdText(block), count);
    return 0;
  }
  // PileAt moves the cursor, which is bookkeeping, not content: the block reads as unchanged.
  // A field is copied as its type, not byte by byte as a Pile copies elements of any size.
  const void* held = PileAt(const_cast<Pile*>(&block->fields), static_cast<uint32_t>(rank));
  if (held == nullptr) {
    field->name[0] = '\0';
    MtflError(105, rank, TypeName(block), IdText(block));
    return 0;
  }
  *field = *static_cast<const MtflField*>(held);
  return 1;
}

int MtflBlockSetId(const char* id, MtflBlock* block) {
  if (!IsConstructed(block)) {
    MtflError(106);
    return 0;
  }
  if (id == nullptr) id = "";
  if (!MtflCheckIdentifier(id)) {
    MtflError(107, MtflQuote(id, std::strlen(id)).c_str());
    return 0;
  }
  std::size_t length = std::strlen(id);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) {
    MtflError(1);
    return 0;
  }
  std::memcpy(copy, id, length + 1);
  std::free(block->id);
  block->id = copy;
  return 1;
}

int MtflBlockAddField(const MtflField* field, MtflBlock* block) {
  if (!IsConstructed(block)) {
    MtflError(108);
    return 0;
  }
  if (PilePush(&block->fields, field) == 0) {
    MtflError(109, field->name, TypeName(block), IdText(block));
    return 0;
  }
  return 1;
}

int MtflFieldCreate(const char* name, MtflField* field) {
  // Three characters then the terminator, each looked at only while none before ended it.
  bool valid = name != nullptr && name[0] >= 'A' && name[0] <= 'Z' && name[1] != '\0' &&
               name[2] != '\0' && name[3] == '\0';
  for (int i = 1; valid && i < 3; ++i) valid = EdiIsUpper(name[i]) || EdiIsDigit(name[i]);
  if (!valid) {
    MtflError(128, name == nullptr ? "" : MtflQuote(name, std::strlen(name)).c_str());
    return 0;
  }
  std::memcpy(field->name, name, 4);
  field->nature = '?';
  field->format = '?';
  field->charset = 0;
  field->length = 0;
  field->value = nullptr;
  return 1;
}

int MtflFieldDestroy(MtflField* field) {
  if (!IsConstructed(field)) {
    MtflError(129);
    return 0;
  }
  FreeValue(field->value, field->length);
  std::memset(field, 0, sizeof *field);
  return 1;
}

int MtflFieldName(const MtflField* field, const char** name) {
  *name = "";
  if (!IsConstructed(field)) {
    MtflError(130);
    return 0;
  }
  *name = field->name;
  return 1;
}

int MtflFieldFormat(const MtflField* field, char* format) {
  *format = '?';
  if (!IsConstructed(field)) {
    MtflError(132);
    return 0;
  }
  *format = field->format;
  return 1;
}

int MtflFieldCharset(const MtflField* field, int* charset) {
  *charset = 0;
  if (!IsConstructed(field)) {
    MtflError(133);
    return 0;
  }
  if (field->format != 'T') {
    MtflError(134, field->name, field->format);
    return 0;
  }
  *charset = field->charset;
  return 1;
}

int MtflFieldValue(const MtflField* field, std::size_t* length, const char** value) {
  *length = 0;
  *value = "";
  if (!IsConstructed(field)) {
    MtflError(135);
    return 0;
  }
  if (field->value != nullptr) {
    *length = field->length;
    *value = field->value;
  }
  return 1;
}

int MtflFieldSetNature(char nature, MtflField* field) {
  if (!IsConstructed(field)) {
    MtflError(136);
    return 0;
  }
  if (field->nature != '?') {
    MtflError(137, nature, field->name, field->nature);
    return 0;
  }
  if (nature != 'S' && nature != 'C') {
    MtflError(138, nature, field->name);
    return 0;
  }
  field->nature = nature;
  return 1;
}

int MtflFieldSetFormat(char format, MtflField* field) {
  if (!IsConstructed(field)) {
    MtflError(139);
    return 0;
  }
  if (field->format != '?') {
    MtflError(140, format, field->name, field->format);
    return 0;
  }
  if (!IsFormatLetter(format)) {
    MtflError(141, format, field->name);
    return 0;
  }
  field->format = format;
  return 1;
}

int MtflFieldSetCharset(int charset, MtflField* field) {
  if (!IsConstructed(field)) {
    MtflError(147);
    return 0;
  }
  if (field->length > 0) {
    MtflError(148, EdiCharsetName(charset), field->name);
    return 0;
  }
  if (!EdiCharsetIsValid(charset)) {
    MtflError(149, field->name);
    return 0;
  }
  field->charset = charset;
  return 1;
}

namespace {

// Whether a field may take a value (of `length`, nullptr when none); `checked` tells whether the
// value is held to its format.
int AcceptValue(std::size_t length, const char* value, bool checked, const MtflField* field) {
  auto quoted = [&] { return MtflQuote(value, length); };
  if (!IsConstructed(field)) {
    MtflError(142);
    return 0;
  }
  if (field->length > 0) {
    MtflError(143, quoted().c_str(), field->name, Quote(field).c_str());
    return 0;
  }
  if (field->format == '?') {
    MtflError(146, quoted().c_str(), field->name, field->format);
    return 0;
  }
  if (checked && length > 0) {
    if (field->format == 'T') {
      if (field->charset != 0 && !EdiCheckT(value, length, field->charset)) {
        MtflError(145, quoted().c_str(), EdiCharsetName(field->charset), field->name);
        return 0;
      }
    } else if (!CheckByFormat(field->format, value, length)) {
      MtflError(144, quoted().c_str(), field->format, field->name);
      return 0;
    }
  }
  return 1;
}

// The value of a field; `checked` tells whether it is held to its format first.
int SetValue(std::size_t length, const char* value, bool checked, MtflField* field) {
  if (value == nullptr) length = 0;
  if (!AcceptValue(length, value, checked, field)) return 0;
  char* copy = NewValue(length);
  if (copy == nullptr) {
    MtflError(1);
    return 0;
  }
  if (length > 0) std::memcpy(copy, value, length);
  copy[length] = '\0';
  FreeValue(field->value, field->length);
  field->value = copy;
  field->length = length;
  return 1;
}

}  // namespace

int MtflFieldMakeChecked(const char (&name)[4], char nature, char format, std::size_t length,
                         const char* value, MtflField* field) {
  auto nameRest = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  const bool validName =
      name[0] >= 'A' && name[0] <= 'Z' && nameRest(name[1]) && nameRest(name[2]) && name[3] == '\0';
  if (!validName || (nature != 'S' && nature != 'C') || !IsFormatLetter(format)) return 0;
  // A text without a charset of its own is held to the metafile's, which its reader checks.
  if (length > 0 && format != 'T' && !CheckByFormat(format, value, length)) return 0;
  char* copy = NewValue(length);
  if (copy == nullptr) return 0;
  if (length > 0) std::memcpy(copy, value, length);
  copy[length] = '\0';
  std::memcpy(field->name, name, 4);
  field->nature = nature;
  field->format = format;
  field->charset = 0;
  field->length = length;
  field->value = copy;
  return 1;
}

int MtflFieldSetValue(std::size_t length, const char* value, MtflField* field) {
  return SetValue(length, value, true, field);
}

int MtflFieldSetFormattedValue(std::size_t length, const char* value, MtflField* field) {
  return SetValue(length, value, false, field);
}

int MtflBlockPutField(const MtflField* field, std::size_t length, const char* value, bool checked,
                      MtflBlock* block) {
  if (value == nullptr) length = 0;
  // A line end in a value could not be told from the record's own by a reader.
  if (checked && length > 0 &&
      (std::memchr(value, '\r', length) != nullptr || std::memchr(value, '\n', length) != nullptr))
    return 0;
  if (!AcceptValue(length, value, checked, field)) return 0;
  if (!IsConstructed(block) || block->records == nullptr) {
    MtflError(108);
    return -1;
  }
  // The field was constructed with a valid name; an unchecked value is one our formatters wrote,
  // without a line end.
  MtflAppendFieldRecords(field, length, value, block->records);
  return 1;
}
