#include "objbase/db.h"

#include "objbase/base.h"
#include "objbase/class.h"
#include "objbase/da.h"
#include "objbase/data.h"
#include "objbase/names.h"
#include "objbase/obj.h"
#include "objbase/pagefile.h"

#include "objbase/recfile.h"
#include "objbase/rel.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int kNameLength = 80;

struct DbState {
  std::array<char, kNameLength> name{};
  std::size_t nameLength = 0;  // without its trailing blanks
  std::string lastError;
};

DbState db;

// Copies a NUL-terminated name into the blank-filled buffer. A longer name is refused: cutting
// it would give two objects one name.
bool NameIn(const char* name) {
  db.name.fill(' ');
  db.nameLength = 0;
  if (name == nullptr) return false;
  std::size_t n = strnlen(name, kNameLength + 1);
  if (n > kNameLength) return false;
  std::memcpy(db.name.data(), name, n);
  while (n > 0 && name[n - 1] == ' ') --n;
  db.nameLength = n;
  return true;
}

std::string_view NameField() { return std::string_view(db.name.data(), db.name.size()); }

// The name without the blanks that fill the field: the index takes them off again, and a name
// is far shorter than its field.
std::string_view NameTrimmed() { return std::string_view(db.name.data(), db.nameLength); }

DbStatus Code(int engine, DbStatus code) { return engine == 0 ? 0 : code; }

// A change ends by putting what it left in memory into the files of a kept base; when that
// fails, the change failed. A change that failed for a reason of the system leaves nothing of
// itself behind, in memory or in the files.
DbStatus Change(int engine, DbStatus code) {
  int ended = BaseOperationEnd();
  if (ended != 0 || (engine != 0 && DaLastError().number != 0)) BaseDropChange();
  return Code(engine != 0 || ended != 0 ? 1 : 0, code);
}

// An open or a create: the code says why it failed.
DbStatus Opened(int engine) {
  if (engine == 0) return 0;
  switch (BaseLastOpen()) {
    case BaseOpenCondition::Untrusted: return DbUntrustedBase;
    case BaseOpenCondition::InUse: return DbBaseInUse;
    case BaseOpenCondition::Failed: return DbSystemFailure;
    case BaseOpenCondition::UnknownFormat: return DbUnknownFormat;
    default: return 3;
  }
}

// Every call starts without a system error: the one left after it is its own. A base that
// could not be read again after a failed change is read again first.
void Begin() {
  DaClearError();
  BaseReadAgain();
}

}  // namespace

void DbInit() {
  // Files left open by a base forgotten here (or by the parent of a forked process) are let
  // go unwritten: a cleanup of this engine's must never write or remove another's files.
  DaReset();
  DaClearError();
  BaseInit();
  PageFileInitAll();
  RecFileResetSlots();
  NamesInit();
}

DbStatus DbOpenBase(const char* name, int* option, int* nbOut, int* baseOut) {
  Begin();
  *baseOut = 0;
  if (!NameIn(name)) return 3;
  return Opened(BaseOpen(NameField(), *option, *nbOut, *baseOut));
}

int DbBaseRepaired() { return BaseLastOpen() == BaseOpenCondition::Repaired ? 1 : 0; }

DbStatus DbCreateBase(const char* name, int* nb, int* baseOut) {
  Begin();
  *baseOut = 0;
  if (!NameIn(name)) return 3;
  return Opened(BaseCreate(NameField(), *nb, *baseOut));
}

DbStatus DbCreateWorkBase(const char* name, int* nb, int* baseOut) {
  Begin();
  *baseOut = 0;
  if (!NameIn(name)) return 3;
  return Opened(BaseCreate(NameField(), *nb, *baseOut, BaseMode::Work));
}

DbStatus DbCreateBoundedWorkBase(const char* name, int* nb, int* baseOut, int heldMiB) {
  Begin();
  *baseOut = 0;
  if (!NameIn(name) || heldMiB <= 0) return 3;
  return Opened(
      BaseCreate(NameField(), *nb, *baseOut, BaseMode::Work, std::int64_t{heldMiB} << 20));
}

DbStatus DbNewObject(int* objectOut) {
  Begin();
  return Change(ObjNew(*objectOut), 10);
}

DbStatus DbSetName(int object, const char* name, int* givenOut) {
  Begin();
  *givenOut = 0;
  if (!NameIn(name)) return 10;
  return Change(ObjSetName(object, NameTrimmed(), *givenOut), 10);
}

DbStatus DbSetClass(int object, int classCode) {
  Begin();
  return Change(ObjSetClass(object, classCode), 11);
}

DbStatus DbAttachChild(int parent, int child) {
  Begin();
  return Change(ObjAttachChild(parent, child), 5);
}

DbStatus DbLink(int objectA, int kind, int objectB) {
  Begin();
  return Change(ObjLink(objectA, kind, objectB), 3);
}

DbStatus DbPutData(int object, int wordCount, int* words) {
  Begin();
  return Change(ObjPutData(object, wordCount, words), 13);
}

DbStatus DbFindByName(const char* name, int* objectOut) {
  Begin();
  *objectOut = 0;
  if (!NameIn(name)) return 3;
  return Code(ObjFindByName(NameTrimmed(), *objectOut), 3);
}

DbStatus DbGetData(int object, int firstWord, int wordCount, int* wordsReadOut, int* wordsOut) {
  Begin();
  return Code(ObjGetData(object, firstWord, wordCount, *wordsReadOut, wordsOut), 3);
}

DbStatus DbGetName(int object, char* nameOut) {
  Begin();
  db.name.fill(' ');
  if (ObjGetName(object, db.name.data()) != 0) return 3;
  std::size_t n = kNameLength;
  while (n > 0 && db.name[n - 1] == ' ') --n;
  std::memcpy(nameOut, db.name.data(), n);
  nameOut[n] = '\0';
  return 0;
}

DbStatus DbGetClass(int object, int* classOut) {
  Begin();
  return Code(ObjGetClass(object, *classOut), 3);
}

DbStatus DbPutAttrs(int object, int* words) {
  Begin();
  return Change(ObjPutAttrs(object, words), 14);
}

DbStatus DbGetAttrs(int object, int* wordsOut) {
  Begin();
  return Code(ObjGetAttrs(object, wordsOut), 3);
}

void DbScan(int* direction, int* object) {
  Begin();
  ObjScan(*direction, *object);
}

DbStatus DbRelatedList(int object, int firstEntry, int maximum, int* countOut, int* relatedOut,
                       int* kindsOut) {
  Begin();
  return Code(ObjRelatedList(object, firstEntry, maximum, *countOut, relatedOut, kindsOut), 1);
}

int DbNextChild(int* parent, int* current, int* direction) {
  Begin();
  return ObjNextChild(*parent, *current, *direction);
}

int DbNthChild(int* parent, int* index, int* childOut) {
  Begin();
  return ObjNthChild(*parent, *index, *childOut);
}

int DbSibling(int* object, int* direction, int* siblingOut) {
  Begin();
  return ObjSibling(*object, *direction, *siblingOut);
}

DbStatus DbNthRelated(int object, int* index, int* kind, int* relatedOut) {
  Begin();
  return Code(ObjNthRelated(object, *index, *kind, *relatedOut), 1);
}

DbStatus DbClassNthObject(int classCode, int index, int* objectOut) {
  Begin();
  return Code(ClassNthObject(classCode, index, *objectOut), 3);
}

DbStatus DbClassStep(int classCode, int* object, int direction) {
  Begin();
  return Code(ClassStep(classCode, *object, direction), 3);
}

DbStatus DbGetDate(int object, int which, int* wordsOut) {
  Begin();
  if (which != 1 && which != 2) return 8;
  if (object < 3) return 1;
  return Code(ObjGetDate(object, which, wordsOut), 3);
}

DbStatus DbFlush() {
  Begin();
  return Code(BaseFlush(), 3);
}

DbStatus DbCloseBase() {
  Begin();
  return Code(BaseClose(), 3);
}

DbStatus DbDeleteTree(int object) {
  Begin();
  return Change(ObjDeleteTree(object), 3);
}

DbStatus DbDeleteObject(int object) {
  Begin();
  return Change(ObjDelete(object), 3);
}

DbStatus DbUnsetClass(int object) {
  Begin();
  return Change(ObjUnsetClass(object), 3);
}

DbStatus DbUnsetName(int object) {
  Begin();
  return Change(ObjUnsetName(object), 3);
}

int DbTextWord(const char* bytes) {
  int word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

const char* DbLastError() {
  const DaError& e = DaLastError();
  if (!e.text.empty())
    db.lastError = e.path + ": " + e.text;
  else
    db.lastError = e.number == 0 ? "" : e.path + ": " + std::strerror(e.number);
  return db.lastError.c_str();
}

int DbLastErrorNumber() { return DaLastError().number; }
