// The tables of a session: each knows how to build the cached object of an id of its kind, make
// a new one, list its components and step to a neighbour. PAVE, CLASS, SCHEMA and MARQ are owned
// by the cache; a member table is its class object itself. A table keeps a reference on each new
// object it made until the next commit or rollback; it never owns the objects it builds.
#pragma once

#include <cstdint>
#include <string>

#include "cache/qcobjlist.h"

class QCCache;
class QCClassObject;
class QCObject;

enum QCTableKind {
  kQCPaveKind = 1,
  kQCClassKind = 2,
  kQCSchemaKind = 3,
  kQCMarqKind = 4,
  kQCMemberKind = 5
};

inline constexpr int32_t kQCPaveType = 1027;
inline constexpr int32_t kQCSchemaType = 1032;
inline constexpr int32_t kQCClassType = 1040;
inline constexpr int32_t kQCMarqType = 1041;
inline constexpr int32_t kQCReservedType = 1042;

class QCTable {
 public:
  // Enters the cache's table list.
  QCTable(QCCache* owner, std::string name, int kind);
  virtual ~QCTable();
  QCTable(const QCTable&) = delete;
  QCTable& operator=(const QCTable&) = delete;

  // The cached object of an id, built with all attributes to load; none when the table makes none.
  virtual QCObject* MakeObject(uint32_t id, const char* name) = 0;
  // A new object with a fresh upstream id; none when the table makes none.
  virtual QCObject* MakeNewObject() = 0;
  // The n-th (from 0) component known upstream, 0 when none.
  virtual uint32_t IdAt(int n) = 0;
  virtual uint32_t Neighbour(int direction, uint32_t id) = 0;
  // Not virtual itself: a class object is both an object and a table, and each side answers
  // with its own type code.
  int32_t GetTypeCode() const { return TableTypeCode(); }

  // New objects first, then the upstream's components.
  uint32_t ComponentAt(int n);
  // The component after the id (0: the first), skipping deleted and new ones that the
  // upstream order would give twice; 0 at the end.
  uint32_t NextComponent(uint32_t id);
  // Drops the references on the new objects (end of commit and rollback).
  void ClearObjects() { newObjects_.Clear(); }

  const std::string& Name() const { return name_; }
  void Rename(const std::string& name) { name_ = name; }
  int Kind() const { return kind_; }
  uint32_t FirstId() const { return firstId_; }
  uint32_t LastId() const { return lastId_; }
  QCCache* Owner() const { return owner_; }
  const QCObjList& NewObjects() const { return newObjects_; }

 protected:
  virtual int32_t TableTypeCode() const = 0;
  // Registers a new object: the table's list and the changed-object map.
  void AddNew(QCObject* object);

 private:
  QCCache* owner_;
  std::string name_;
  uint32_t firstId_ = 0;
  uint32_t lastId_ = 0x7fffffff;
  int kind_;
  QCObjList newObjects_;
};

class QCPaveTable : public QCTable {
 public:
  explicit QCPaveTable(QCCache* owner) : QCTable(owner, "PAVE", kQCPaveKind) {}
  QCObject* MakeObject(uint32_t id, const char* name) override;
  QCObject* MakeNewObject() override { return nullptr; }
  uint32_t IdAt(int n) override;
  uint32_t Neighbour(int direction, uint32_t id) override;
  int32_t TableTypeCode() const override { return kQCPaveType; }
};

class QCClassTable : public QCTable {
 public:
  explicit QCClassTable(QCCache* owner) : QCTable(owner, "CLASS", kQCClassKind) {}
  QCObject* MakeObject(uint32_t id, const char* name) override;
  QCObject* MakeNewObject() override;
  uint32_t IdAt(int n) override;
  uint32_t Neighbour(int direction, uint32_t id) override;
  int32_t TableTypeCode() const override { return kQCClassType; }
};

class QCSchemaTable : public QCTable {
 public:
  explicit QCSchemaTable(QCCache* owner) : QCTable(owner, "SCHEMA", kQCSchemaKind) {}
  QCObject* MakeObject(uint32_t id, const char* name) override;
  QCObject* MakeNewObject() override;
  uint32_t IdAt(int) override { return 0; }
  uint32_t Neighbour(int direction, uint32_t id) override;
  int32_t TableTypeCode() const override { return kQCSchemaType; }
};

class QCMarqTable : public QCTable {
 public:
  explicit QCMarqTable(QCCache* owner) : QCTable(owner, "MARQ", kQCMarqKind) {}
  QCObject* MakeObject(uint32_t id, const char* name) override;
  QCObject* MakeNewObject() override { return nullptr; }
  uint32_t IdAt(int n) override;
  uint32_t Neighbour(int, uint32_t) override { return 0; }
  int32_t TableTypeCode() const override { return kQCMarqType; }
};

// The members of one class; the class object is its own member table.
class QCMemberTable : public QCTable {
 public:
  QCMemberTable(QCCache* owner, const std::string& className);
  QCObject* MakeObject(uint32_t id, const char* name) override;
  QCObject* MakeNewObject() override;
  uint32_t IdAt(int n) override;
  uint32_t Neighbour(int direction, uint32_t id) override;

  // A class object's name less its first 17 characters.
  static std::string TableName(const std::string& className);

 protected:
  int32_t TableTypeCode() const override;

 private:
  QCClassObject& Class();
};
