// Metafile access of the EDIGeO to FED direction, over the metafile layer.
#include "translator/eafile.h"

#include <cstring>

int EaFileOpen(const std::string& name, int mode, MtflHandle* metafile, int* charset) {
  *metafile = MtflCreate(name.c_str());
  if (*metafile == 0) return -1;
  bool ok = false;
  if (mode == kEaOpenRead)
    ok = MtflOpen(*metafile, MtflModeRead) == 1 && MtflCharset(*metafile, charset) == 1;
  else if (mode == kEaOpenWrite)
    ok = MtflSetCharset(*metafile, *charset) == 1 && MtflOpen(*metafile, MtflModeWrite) == 1;
  if (ok) return 0;
  MtflDestroy(*metafile);
  *metafile = 0;
  return -1;
}

int EaFileClose(MtflHandle metafile) {
  const bool closed = MtflClose(metafile) == 1;
  const bool destroyed = MtflDestroy(metafile) == 1;
  return closed && destroyed ? 0 : -1;
}

int EaNextBlock(MtflHandle metafile, MtflBlock* block, int* type, std::string* id,
                unsigned long* fieldCount) {
  if (MtflReadBlock(metafile, block) != 1) return -1;
  const char* text = nullptr;
  if (MtflBlockType(block, type) != 1 || MtflBlockId(block, &text) != 1 ||
      MtflBlockFieldCount(block, fieldCount) != 1) {
    MtflBlockDestroy(block);
    return -1;
  }
  id->assign(text != nullptr ? text : "");
  return 0;
}

int EaGetField(const MtflBlock* block, unsigned long i, std::string* name, std::string* value,
               std::size_t* length, char* format, int* charset) {
  MtflField field{};
  const char* fieldName = nullptr;
  if (MtflBlockField(i, block, &field) != 1 || MtflFieldName(&field, &fieldName) != 1) return -1;
  // A field with a name is constructed: its other parts are read as they stand, without the
  // checks of their getters, which only a field without a name fails.
  *length = field.value != nullptr ? field.length : 0;
  *format = field.format;
  *charset = field.format == 'T' ? field.charset : 0;
  name->assign(fieldName);
  value->assign(field.value != nullptr ? field.value : "", *length);
  return 0;
}

int EaGetFieldByName(const MtflBlock* block, const char* name, std::string* value,
                     std::size_t* length) {
  unsigned long count = 0;
  if (MtflBlockFieldCount(block, &count) != 1) return -1;
  for (unsigned long i = 1; i <= count; ++i) {
    MtflField field{};
    const char* fieldName = nullptr;
    if (MtflBlockField(i, block, &field) != 1 || MtflFieldName(&field, &fieldName) != 1) return -1;
    if (fieldName == nullptr || std::strcmp(fieldName, name) != 0) continue;
    const char* text = nullptr;
    if (MtflFieldValue(&field, length, &text) != 1) return -1;
    value->assign(text != nullptr ? text : "", text != nullptr ? *length : 0);
    return 0;
  }
  return -1;
}
