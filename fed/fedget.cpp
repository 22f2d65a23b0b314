// The FED reader's accessors: the fields of a record, its list, points, sections and
// representations, as text or copied values.
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "fed/fed.h"
#include "fed/fedvalues.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The first blank-free word of a name field, as "%s" reads it.
int FirstWord(std::string_view field, std::string& text) {
  auto begin = std::find_if_not(field.begin(), field.end(), IsBlank);
  auto end = std::find_if(begin, field.end(), IsBlank);
  if (begin == end) return -2;
  text.assign(begin, end);
  return 0;
}

// A text field up to its first newline, as "%[^\n]" reads it.
int Line(std::string_view field, std::string& text) {
  field = field.substr(0, field.find('\n'));
  if (field.empty()) return -2;
  text.assign(field);
  return 0;
}

int Number(int32_t value, std::string& text) {
  text = std::to_string(value);
  return 0;
}

int Date(FedDateTime& date, std::string& text) {
  if (FedFixYear(date.year) != 0) return -2;
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%4d%02d%02d", date.year, date.month, date.day);
  text = buffer;
  return 0;
}

int Time(const FedDateTime& date, std::string& text) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%02d%02d%02d", date.hour, date.minute, date.second);
  text = buffer;
  return 0;
}

bool Between(int value, int low, int high) { return value >= low && value <= high; }

// Which record kinds carry each FedFieldCode (1 to 25).
bool FieldDefined(int kind, int field) {
  switch (field) {
    case kFedFieldName: return kind == 1 || kind == 2;
    case kFedFieldNumber: return kind == 1 || Between(kind, 3, 9);
    case kFedFieldLength:
    case kFedFieldHeight: return kind == 2;
    case kFedFieldComponent: return Between(kind, 3, 9);
    case kFedFieldObject:
    case kFedFieldSchema: return Between(kind, 3, 6);
    case kFedFieldX:
    case kFedFieldY: return kind == 4 || kind == 5 || kind == 7;
    case kFedFieldZ: return kind == 5 || kind == 7;
    case kFedFieldOrientation: return kind == 4 || kind == 5;
    case kFedFieldCreationDate:
    case kFedFieldCreationTime:
    case kFedFieldModificationDate:
    case kFedFieldModificationTime: return Between(kind, 2, 9);
    case kFedFieldPointCount:
    case kFedFieldSectionCount: return Between(kind, 3, 5) || kind == 8;
    case kFedFieldStateCount:
    case kFedFieldReprCount: return Between(kind, 3, 6);
    case kFedFieldFirst: return Between(kind, 10, 20);
    case kFedFieldSecond: return Between(kind, 10, 19);
    case kFedFieldRelation:
    case kFedFieldGraph:
    case kFedFieldValue: return Between(kind, 11, 15);
    case kFedFieldListLength: return kind == 20;
    default: return false;
  }
}

// Which representation types carry each FedReprFieldCode (1 to 17).
bool ReprFieldDefined(int type, int field) {
  if (Between(field, 1, 4)) return true;
  switch (type) {
    case kFedReprTL:
    case kFedReprTL3D: return Between(field, 5, 7) || Between(field, 9, 11);
    case kFedReprCT: return Between(field, 5, 8);
    case kFedReprDS:
    case kFedReprDS3D: return Between(field, 5, 7) || Between(field, 9, 17);
    case kFedReprSS:
    case kFedReprSS3D: return Between(field, 5, 7) || Between(field, 9, 13);
    default: return false;
  }
}

int Count(size_t size, std::string& text) { return Number(static_cast<int32_t>(size), text); }

}  // namespace

int FedFixYear(int32_t& year) {
  if (year < 0 || Between(year, 1001, 1899)) return -1;
  if (year <= 999) year += 1900;
  return 0;
}

int FedGetField(FedRecord& record, int kind, int field, std::string& text) {
  if (!Between(kind, 1, 20)) return -3;
  if (field == 0) return -4;
  if (!FieldDefined(kind, field)) return -1;
  switch (field) {
    case kFedFieldName: return FirstWord(record.name, text);
    case kFedFieldNumber: return Number(record.number, text);
    case kFedFieldLength: return Number(record.length, text);
    case kFedFieldHeight: return Number(record.height, text);
    case kFedFieldComponent: return FirstWord(record.component, text);
    case kFedFieldObject: return FirstWord(record.object, text);
    case kFedFieldSchema: return Line(record.schemaField, text);
    case kFedFieldX: return Number(record.x, text);
    case kFedFieldY: return Number(record.y, text);
    case kFedFieldZ: return Number(record.z, text);
    case kFedFieldOrientation: return Number(record.orientation, text);
    case kFedFieldCreationDate: return Date(record.created, text);
    case kFedFieldCreationTime: return Time(record.created, text);
    case kFedFieldModificationDate: return Date(record.modified, text);
    case kFedFieldModificationTime: return Time(record.modified, text);
    case kFedFieldPointCount: return Count(record.points.size(), text);
    case kFedFieldSectionCount: return Count(record.sections.size(), text);
    case kFedFieldStateCount: return Count(record.states.size(), text);
    case kFedFieldReprCount: return Count(record.reprs.size(), text);
    case kFedFieldFirst: return Number(record.first, text);
    case kFedFieldSecond: return Number(record.second, text);
    case kFedFieldListLength: return Count(record.list.size(), text);
    default: return Line(record.relationText, text);  // 22, 23, 24: one text
  }
}

int FedGetList(const FedRecord& record, int kind, int n, int32_t* destination) {
  if (kind != kFedRepresPa) return -1;
  if (n < 0 || static_cast<size_t>(n) > record.list.size()) return -2;
  std::copy_n(record.list.begin(), n, destination);
  return 0;
}

int FedGetPoints(const FedRecord& record, int kind, int first, int n, FedPoint* destination) {
  if (!Between(kind, 3, 5) && kind != kFedArc) return -1;
  const int count = static_cast<int>(record.points.size());
  if (!Between(first, 1, count)) return -2;
  if (n < 0 || n > count - first + 1) return -3;
  std::copy_n(record.points.begin() + (first - 1), n, destination);
  return 0;
}

int FedGetSectionField(const FedRecord& record, int kind, int i, int field, std::string& text) {
  if (!Between(kind, 3, 5) && kind != kFedArc) return -3;
  if (!Between(field, 1, 3)) return -1;
  if (!Between(i, 1, static_cast<int>(record.sections.size()))) return -4;
  const FedSection& section = record.sections[i - 1];
  return Number(field == 1 ? section.pointCount : field == 2 ? section.type : section.flag, text);
}

int FedGetReprField(const FedRecord& record, int kind, int i, int field, std::string& text) {
  if (!Between(kind, 3, 6)) return -3;
  if (field == 0) return -4;
  if (!Between(i, 1, static_cast<int>(record.reprs.size()))) return -6;
  const FedRepr& repr = record.reprs[i - 1];
  const int type = FedReprTypeCode(repr.typeName);
  if (type == kFedReprNone) return -5;
  if (!ReprFieldDefined(type, field)) return -1;
  switch (field) {
    case kFedReprFieldType: text = repr.typeName; return 0;
    case kFedReprFieldLabel: return FirstWord(repr.label, text);
    case kFedReprFieldNbc: return Number(repr.nbc, text);
    case kFedReprFieldText: return Line(repr.text, text);
    case kFedReprFieldOrientation: return Number(repr.orientation, text);
    case kFedReprFieldTc: return Number(repr.tc, text);
    case kFedReprFieldRc: return Number(repr.rc, text);
    case kFedReprFieldNc: return Number(repr.nc, text);
    case kFedReprFieldX: return Number(repr.x, text);
    case kFedReprFieldY: return Number(repr.y, text);
    case kFedReprFieldZ: return Number(repr.z, text);
    case kFedReprFieldSg: return Number(repr.sg, text);
    case kFedReprFieldSv: return Number(repr.sv, text);
    case kFedReprFieldStartX: return Number(repr.startX, text);
    case kFedReprFieldStartY: return Number(repr.startY, text);
    case kFedReprFieldEndX: return Number(repr.endX, text);
    default: return Number(repr.endY, text);
  }
}
