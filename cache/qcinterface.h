// One client session's interface: its cache (object map, changed-object map, tables, base
// directory, class objects, marks, name slots, retention lists), the login record, and the
// dispatcher that gives each request code its handler. Request errors travel as QCMes; the
// dispatcher catches them once per request and answers 0, 1 (error reply) or -1 (end the
// session). Data access to the upstream is virtual and supplied by QCIntKORV; nothing here does
// socket I/O, and nothing here is shared with another session.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cache/qcidmap.h"
#include "cache/qclist.h"
#include "cache/qcstring.h"

class QCBase;
class QCClassObject;
class QCMarqObject;
class QCObject;
class QCObjList;
class QCTable;

// A name of request 72's answer with its 16-bit number.
struct QCNamedId {
  std::string name;
  int16_t number = 0;
};

// What the session keeps of its login and of the upstream's start-up answers.
struct QCLoginRecord {
  int32_t sessionNumber = 0;               // login word 0 at first, then upstream request 82
  std::array<int32_t, 12> words{};         // login words 2 to 6 and 8 to 11 (by word number)
  QCString service;                        // bytes 48 on: the upstream service
  QCString text112;
  QCString text176;
  std::string baseName;                    // upstream request 69
  int32_t value70 = 0;                     // upstream request 70
  int32_t value15 = 0;                     // upstream request 15 (0 becomes 15)
};

// Pairs of a container's relations or of its contents: (kind word, other id).
using QCPairs = std::vector<std::pair<int32_t, uint32_t>>;

class QCInterface {
 public:
  static constexpr int NameSlotCount = 32;
  static constexpr int RetentionCodes = 128;
  static constexpr int DefaultRetention = 1000;
  static constexpr uint32_t RootPaveId = 0xFFFFFFFFu;

  QCInterface();
  QCInterface(const QCInterface&) = delete;
  QCInterface& operator=(const QCInterface&) = delete;
  virtual ~QCInterface();

  // Runs the handler of the code over the message (the session's whole buffer): 0, 1 when a
  // request error was caught (already logged), -1 when it was fatal.
  int Dispatch(int code, std::span<int32_t> message);

  // A login message: 0 = accepted (the message holds the reply), else refused.
  // requestedSize receives the client's word 8.
  int Login(std::span<int32_t> message, int& requestedSize, const std::string& ownService);
  // Reads the session's ".qcp" parameter file (bounds of retention lists, range options).
  void ReadParams();

  // --- look-ups every handler uses
  QCObject* GetObject(uint32_t id, bool load);
  QCObject* ObjectOrThrow(uint32_t id, bool flag);
  QCObject* ObjectByIdForTable(uint32_t id, bool load, int32_t classNumber);
  QCObject* ObjectForTable(uint32_t id, bool load);
  QCObject* FindEntry(uint32_t id);
  QCTable* FindTable(int32_t typeCode);
  QCTable* TableOfKind(int kind) const;
  QCClassObject* FindClassByName(const std::string& name);
  QCClassObject* FindClassByNumber(int32_t number);
  int ClassObjectCount() const { return classObjects_.Count(); }
  QCClassObject* ClassObjectAt(int n) const;
  QCMarqObject* MarqAt(int n) const;

  // --- bookkeeping called by tables and objects
  void AddTable(QCTable* table, int kind);
  virtual void AddClassObject(QCClassObject* object);
  virtual void RemoveClassObject(QCClassObject* object);
  void AddMarq(QCMarqObject* object);
  void RemoveMarq(QCMarqObject* object);
  void MapObject(uint32_t id, QCObject* object);
  void UnmapObject(uint32_t id);
  void MarkModified(QCObject* object);
  void UnmarkModified(QCObject* object);
  QCIdMap& ObjectMap() { return objects_; }
  QCIdMap& ChangedMap() { return changed_; }
  void KeepObject(QCObject* object);
  void ForgetObject(QCObject* object);
  void Retain(int code, uint32_t id);
  void SetRetention(int code, int bound);
  QCBase* Base() const { return base_; }
  void SetBase(QCBase* base) { base_ = base; }

  // --- names
  int SetNameSlot(const std::string& name, int slot);
  int RemoveNameSlot(const std::string& name);
  const std::string& NameSlot(int slot) const { return nameSlots_[static_cast<std::size_t>(slot)].str(); }
  uint32_t FindByName(const std::string& name, int mode);
  int NameInUseForSet(const std::string& name);
  int NameInUse(const std::string& name);
  uint32_t NextObject(uint32_t id);
  const std::vector<QCNamedId>& NamedIds() const { return namedIds_; }

  const QCLoginRecord& LoginRecord() const { return login_; }

  // --- commit and rollback over the changed objects
  void Commit();
  void Rollback();

  // --- data access, supplied by the upstream interface
  virtual QCTable* FetchTableOf(uint32_t id) = 0;
  virtual uint32_t NewObjectId(QCTable& table) = 0;
  virtual std::vector<int32_t> FetchValues(uint32_t id) = 0;
  virtual void FetchClassInfo(const std::string& name, std::vector<std::string>& texts);
  virtual std::vector<std::string> FetchDescription(uint32_t id) = 0;
  virtual uint32_t FetchComponentAt(int32_t classNumber, int direction, uint32_t id) = 0;
  virtual uint32_t FetchTableComponent(int32_t classNumber, int n) = 0;
  virtual void DumpIndirection() = 0;
  virtual uint32_t FetchRequest41(int flag, uint32_t id) = 0;
  virtual int FetchNameInUse(const std::string& name) = 0;
  virtual std::vector<uint32_t> FetchClassIds() = 0;
  virtual QCPairs FetchContents(uint32_t id) = 0;
  virtual std::vector<int32_t> FetchContentsWords(uint32_t id) = 0;
  virtual void AfterContents(QCObject& object);
  // 1 when there is no extent (nothing written), 0 with the extent.
  virtual int GetPaveExtent(QCObject& object, int32_t& x, int32_t& y, int32_t& side) = 0;
  virtual uint32_t FetchClassSlot(int32_t range, int32_t n) = 0;
  virtual uint32_t FetchNeighbour(uint32_t id) = 0;
  virtual void StoreNameSlots() = 0;
  // Connects to the upstream service, relays the login and starts the session: 0, or 1 refused.
  virtual int Connect(std::span<int32_t> message, const std::string& service) = 0;
  virtual void Disconnect() = 0;
  virtual uint32_t FetchIdByName(const std::string& name) = 0;
  virtual std::vector<int32_t> LoadObject(uint32_t id) = 0;
  virtual QCPairs FetchRelations(uint32_t id) = 0;
  virtual std::vector<int32_t> FetchData(uint32_t id) = 0;
  virtual std::string FetchName(uint32_t id) = 0;
  virtual std::vector<uint32_t> FetchSons(uint32_t id) = 0;
  virtual uint32_t FetchFather(uint32_t id) = 0;
  virtual std::array<int32_t, 4> FetchDate1(uint32_t id) = 0;
  virtual std::array<int32_t, 4> FetchDate2(uint32_t id) = 0;
  virtual void StoreData(uint32_t id, std::span<const int32_t> data) = 0;
  // savedName: the name before the change (empty when none).
  virtual void StoreName(uint32_t id, const std::string& savedName, const std::string& name) = 0;
  virtual void StoreDate1(uint32_t id, std::span<const int32_t> date) = 0;
  virtual void StoreDate2(uint32_t id, std::span<const int32_t> date) = 0;
  virtual void StoreValues(uint32_t id, std::span<const int32_t> values) = 0;
  virtual void StoreNewValues(uint32_t id, int32_t typeCode, std::span<const int32_t> values) = 0;
  virtual void StoreAddRelation(uint32_t id, int32_t kind, uint32_t other) = 0;
  virtual void StoreRemoveRelation(uint32_t id, int32_t kind, uint32_t other) = 0;
  virtual void StoreDelete(uint32_t id, std::span<const uint32_t> sons) = 0;
  virtual void StoreDetach(uint32_t id) = 0;
  virtual void StoreFather(uint32_t id, uint32_t father) = 0;
  virtual void MarkWritten(uint32_t id) = 0;
  virtual void CommitStep();
  virtual void BeforeCommit() = 0;
  virtual void SyncChanges() = 0;
  // Sends request 100 and leaves the upstream's answer in the message.
  virtual void FetchRequest100(std::span<int32_t> message) = 0;
  virtual void AfterCommit() = 0;
  virtual void AfterRollback() = 0;
  virtual void CheckWritable(uint32_t id) = 0;
  virtual int TestWritable(uint32_t id) = 0;

 protected:
  using Message = std::span<int32_t>;

  virtual int OnUnsupported(Message m);
#define QC_HANDLER(code) virtual int OnRequest##code(Message m);
#define QC_RELAY(code) virtual int OnRequest##code(Message m) = 0;
#include "cache/qchandlerlist.h"
#undef QC_HANDLER
#undef QC_RELAY

  void ReplaceNamedIds(std::vector<QCNamedId> ids) { namedIds_ = std::move(ids); }
  QCLoginRecord& LoginData() { return login_; }
  void SetNameSlotsFrom(const std::array<std::string, NameSlotCount>& names);
  std::array<std::string, NameSlotCount> NameSlots() const;
  // Deletes the directory, the tables, the class objects and every cached object.
  void ReleaseAll();

 private:
  void WriteChanged();
  void ClearTableObjects();
  void RebuildChangedPaves();
  void EndChanges(bool committed);

  QCBase* base_ = nullptr;
  QCList tables_;
  std::array<QCTable*, 5> tablesByKind_{};
  QCList marks_;
  QCList classObjects_;
  std::array<QCString, NameSlotCount> nameSlots_;
  QCIdMap objects_;
  QCIdMap changed_;
  std::vector<QCNamedId> namedIds_;
  std::unique_ptr<QCObjList> kept_;
  QCLoginRecord login_;
  std::array<std::unique_ptr<QCObjList>, RetentionCodes> retention_;
};
