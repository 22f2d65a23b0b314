// The cache of one client session: the object map and the changed-object map, the tables, the
// base directory, the class objects and marks, the kept schemas and the retention lists by
// request code; the look-ups every request handler uses; commit and rollback over the changed
// objects; and the data-access operations, virtual, whose bodies here speak to the upstream
// through the session's QCClientKorv (the request handlers derive from this class). Owns every
// cached object, table and list of the session. Runs on its session's thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cache/qcidmap.h"
#include "cache/qcobjlist.h"

class QCBase;
class QCClassObject;
class QCClientKorv;
class QCMarqObject;
class QCObject;
class QCTable;

// True the first time a missing parameter file is seen in this process (any thread).
bool QCParamFileFirstMiss(const std::string& path);

class QCCache {
 public:
  static constexpr int RetentionCodes = 128;
  static constexpr int DefaultRetention = 1000;

  QCCache();
  virtual ~QCCache();
  QCCache(const QCCache&) = delete;
  QCCache& operator=(const QCCache&) = delete;

  // The upstream client the data-access operations use (owned), and what the login learned.
  void SetUpstream(std::unique_ptr<QCClientKorv> upstream);
  QCClientKorv* Upstream() const { return upstream_.get(); }
  void SetSessionNumber(int32_t sid) { sessionNumber_ = sid; }
  int32_t SessionNumber() const { return sessionNumber_; }
  void SetBaseName(const std::string& name) { baseName_ = name; }
  const std::string& BaseName() const { return baseName_; }

  // Session start-up from the base window on: upstream requests 63, 64 (the directory and its
  // ranges), the tables, 65 (class slots), 45 and 35 (class objects), 73 (component numbers),
  // 45 (marks). A cache started before is released first. Throws what the upstream client throws.
  void StartCache();
  // Forgets the directory and every table, class object and cached object; the retention lists
  // are emptied but keep their bounds (a later login of the same connection changes none).
  void ReleaseAll();

  // --- Data-access operations (upstream bodies) ---
  virtual QCTable* FetchTableOf(uint32_t id);
  virtual uint32_t NewObjectId(QCTable* table);
  virtual void FetchValues(QCObject* object);
  // Up to three description texts of a class object.
  virtual std::vector<std::string> FetchDescription(QCObject* object);
  virtual uint32_t FetchComponentAt(QCClassObject* cls, int32_t direction, uint32_t id);
  virtual uint32_t FetchTableComponent(QCClassObject* cls, int n);
  virtual void DumpIndirection();
  virtual uint32_t FetchRequest41(int32_t flag, uint32_t id);
  virtual int32_t FetchNameInUse(const std::string& name);
  virtual void FetchClassIds(std::vector<uint32_t>& slots);
  virtual void FetchContents(QCObject* container);
  virtual void FetchContentsWords(QCObject* container);
  virtual void AfterContents(QCObject* container);
  // 0 with the pave's corner and side, or 1 when there is no extent (the upstream gives none).
  virtual int GetPaveExtent(QCObject* pave, int32_t& x, int32_t& y, int32_t& side);
  virtual uint32_t FetchClassSlot(int32_t range, int32_t n);
  virtual uint32_t FetchNeighbour(uint32_t id);
  virtual uint32_t FetchIdByName(const std::string& name);
  virtual void LoadObject(std::span<const uint32_t> ids);
  virtual void FetchRelations(QCObject* object);
  virtual void FetchData(QCObject* object);
  virtual void FetchName(QCObject* object);
  virtual void FetchSons(QCObject* object);
  virtual void FetchFather(QCObject* object);
  virtual void FetchDate1(QCObject* object);
  virtual void FetchDate2(QCObject* object);
  virtual void StoreData(QCObject* object);
  virtual void StoreName(QCObject* object);
  virtual void StoreDate1(QCObject* object);
  virtual void StoreDate2(QCObject* object);
  virtual void StoreValues(QCObject* object);
  virtual void StoreNewValues(QCObject* object);
  virtual void StoreAddRelation(QCObject* object, int32_t kind, uint32_t other);
  virtual void StoreRemoveRelation(QCObject* object, int32_t kind, uint32_t other);
  virtual void StoreDelete(QCObject* object);
  virtual void StoreDetach(QCObject* object);
  virtual void StoreFather(QCObject* object);
  virtual void MarkWritten(QCObject* object);
  virtual void CommitStep();
  virtual void BeforeCommit();
  virtual void SyncChanges();
  // Upstream request 100: each (slot, id) pair sets that class slot; the answer's words.
  virtual std::vector<int32_t> FetchRequest100();
  virtual void AfterCommit();
  virtual void AfterRollback();
  // Throws error 18 (id) when the upstream refuses a change of the object.
  virtual void CheckWritable(uint32_t id);
  // 1 when the object may be changed, else 0.
  virtual int TestWritable(uint32_t id);

  // Writes every change upstream (a failure rolls every change back and is thrown on).
  void Commit();
  void Rollback();

  // --- Look-ups ---
  // The cached object; with load, an object not cached yet is built by the table of its type.
  QCObject* GetObject(uint32_t id, bool load);
  // With check, 26010 (id) when nothing gives an object and 26017 (id) when it is deleted.
  QCObject* ObjectOrThrow(uint32_t id, bool check);
  QCObject* FindEntry(uint32_t id);
  QCTable* FindTable(int32_t typeCode);
  QCClassObject* FindClassByName(const std::string& name);
  QCClassObject* FindClassByNumber(int32_t number);
  int ClassObjectCount() const;
  QCClassObject* ClassObjectAt(int n) const;
  int MarqCount() const;
  QCMarqObject* MarqAt(int n) const;
  QCBase* Base() const { return base_.get(); }
  QCTable* TableOfKind(int kind) const;
  const std::vector<QCTable*>& Tables() const { return tables_; }
  QCIdMap& ObjectMap() { return objects_; }
  QCIdMap& ChangedMap() { return changed_; }

  // --- Bookkeeping called by objects and tables ---
  void AddTable(QCTable* table);
  void RemoveTable(QCTable* table);
  virtual void AddClassObject(QCClassObject* cls);
  virtual void RemoveClassObject(QCClassObject* cls);
  void AddMarq(QCMarqObject* marq);
  void RemoveMarq(QCMarqObject* marq);
  void MapObject(QCObject* object);
  void UnmapObject(QCObject* object);
  void MarkModified(QCObject* object);
  void UnmarkModified(QCObject* object);

  // --- Retention ---
  // Keeps the object of the id in the list of the request code (bound 1000 when the list is
  // made here), unless it has changes. A lookup that fails only leaves it out.
  void Retain(int code, uint32_t id);
  // Makes the code's list with the bound unless it exists.
  void SetRetention(int code, int bound);
  const QCObjList* Retention(int code) const;
  void KeepObject(QCObject* object);
  void ForgetObject(QCObject* object);
  const QCObjList& Kept() const { return kept_; }
  // Reads "<service>.qcp" of the administration directory and applies it; logs 26022 when it
  // cannot be read.
  void ReadParams(const std::string& service);

 private:
  void ClearTableObjects();
  void RebuildChangedPaves();
  void WriteChanged(bool deletedOnes);
  void DropChanged();
  QCClientKorv& Up();

  std::unique_ptr<QCBase> base_;
  std::vector<QCTable*> tables_;
  std::vector<std::unique_ptr<QCTable>> ownTables_;
  std::array<QCTable*, 5> byKind_{};
  std::vector<QCMarqObject*> marks_;          // newest first, one reference each
  std::vector<QCClassObject*> classObjects_;  // newest first, one reference each
  QCIdMap objects_;
  QCIdMap changed_;
  QCObjList kept_;
  std::array<std::unique_ptr<QCObjList>, RetentionCodes> retention_;
  std::unique_ptr<QCClientKorv> upstream_;
  int32_t sessionNumber_ = 0;
  std::string baseName_;
  bool releasing_ = false;
};
