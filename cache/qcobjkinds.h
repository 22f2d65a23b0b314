// The kinds of cached objects: class members (with their geometry envelope), class objects
// (which are also their class's member table), marks, schemas and paves (containers of
// related objects, listed with kind words that place each object in a 31 x 31 grid) and the root
// pave that gathers every object whose geometry changed in the session. Each kind loads its
// attributes through the cache its own way; none of them speaks to the upstream directly.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "cache/qcobject.h"
#include "cache/qcobjlist.h"
#include "cache/qctable.h"

class QCClassDesc;

class QCMemberObject : public QCObject {
 public:
  QCMemberObject(QCCache* owner, uint32_t id, int index, bool isNew, QCClassObject* cls);

  int GetKind() const override { return kQCMemberKind; }
  int32_t GetTypeCode() const override;
  void UpdateEnvelope() override;
  void SetValues(std::span<const int32_t> words) override;

  QCClassObject* Class() const { return class_; }
  int GeometryKind() const { return geometryKind_; }
  int HeaderLow() const { return headerLow_; }
  // The five value words of a member made in the cache.
  std::vector<int32_t> NewValues() const;

 protected:
  void LoadRelations() override;
  void LoadValues() override;
  void LoadData() override;
  void LoadSons() override;
  void LoadFather() override;
  void LoadName() override;
  void LoadDate1() override;
  void LoadDate2() override;

 private:
  QCClassObject* class_;
  int geometryKind_ = 0;
  int headerLow_ = 0;
};

class QCClassObject : public QCObject, public QCMemberTable {
 public:
  // number: the class objects that existed before it, -1 for a new one.
  QCClassObject(QCCache* owner, uint32_t id, int index, bool isNew, const std::string& name,
                int32_t number);
  ~QCClassObject() override;

  int GetKind() const override { return QCMemberTable::Kind(); }
  int32_t GetTypeCode() const override { return kQCClassType; }
  void UpdateEnvelope() override {}
  void SetValues(std::span<const int32_t> words) override;
  std::vector<int32_t> GetData() override { return {}; }
  void SetName(const std::string& name) override;

  int32_t Number() const { return number_; }
  void SetNumber(int32_t number) { number_ = number; }
  const std::vector<std::string>& Descriptions() const { return descriptions_; }
  // The value words made from up to three description texts.
  static std::vector<int32_t> DescriptionWords(const std::vector<std::string>& texts);

 protected:
  void LoadRelations() override { SetLoaded(kQCRelations, {}); }
  void LoadValues() override;
  void LoadData() override { SetLoaded(kQCData, {}); }
  void LoadSons() override { SetLoaded(kQCSons, {}); }
  void LoadFather() override { SetLoaded(kQCFather, {}); }
  void LoadName() override;
  void LoadDate1() override;
  void LoadDate2() override;

 private:
  int32_t number_;
  std::vector<std::string> descriptions_;
};

class QCMarqObject : public QCObject {
 public:
  // Enters the cache's mark list at its head.
  QCMarqObject(QCCache* owner, uint32_t id, int index);

  int GetKind() const override { return kQCMarqKind; }
  int32_t GetTypeCode() const override { return kQCMarqType; }
  void UpdateEnvelope() override {}
  std::vector<int32_t> GetData() override { return {}; }

 protected:
  void LoadRelations() override { SetLoaded(kQCRelations, {}); }
  void LoadValues() override;
  void LoadData() override { SetLoaded(kQCData, {}); }
  void LoadSons() override { SetLoaded(kQCSons, {}); }
  void LoadFather() override { SetLoaded(kQCFather, {}); }
  void LoadName() override;
  void LoadDate1() override { SetLoaded(kQCDate1, {}); }
  void LoadDate2() override { SetLoaded(kQCDate2, {}); }
};

// Schemas and paves: their relations are their contents, and they keep the objects of the
// selected types referenced.
class QCContainerObject : public QCObject {
 public:
  static constexpr int KindFlags = 512;

  QCContainerObject(QCCache* owner, uint32_t id, int index, bool isNew);

  int MergesRelations() const override { return 1; }
  void UpdateEnvelope() override {}
  void AddRelation(int32_t kind, uint32_t other) override;
  void ReloadRelations() override;
  void DropReferences() override { related_.Clear(); }

  // Upstream contents replace the relations; the cache's own removals and additions stay.
  void MergeContents(const std::vector<std::pair<int32_t, uint32_t>>& pairs);
  // Rebuilds the related-object list (when forced or when the selection changed).
  void RebuildRelated(bool force);
  // Selects the types listed (every type when none).
  void SelectKinds(std::span<const int32_t> kinds);
  const QCObjList& Related() const { return related_; }

  // The kind word of an object within this container (grid cells of its envelope).
  int32_t KindWordFor(QCObject* object);
  static int32_t TypeOfKindWord(int32_t kind) { return (kind >> 20) & 0x3FF; }

 protected:
  int ListPairs(std::vector<std::pair<uint32_t, int32_t>>& out, int first, int maximum,
                bool changedOnly);
  void LoadRelations() override;
  void FillRelated();

  QCObjList related_;
  std::bitset<KindFlags> selected_;
  bool selectionChanged_ = true;
};

class QCSchemaObject : public QCContainerObject {
 public:
  // Kept by the cache for the whole session.
  QCSchemaObject(QCCache* owner, uint32_t id, int index, bool isNew);

  int GetKind() const override { return kQCSchemaKind; }
  int32_t GetTypeCode() const override { return kQCSchemaType; }
  int ListContents(std::vector<std::pair<uint32_t, int32_t>>& out, int first, int maximum,
                   std::span<const int32_t> kinds) override;

 protected:
  void LoadValues() override;
  void LoadData() override;
  void LoadSons() override { SetLoaded(kQCSons, {}); }
  void LoadFather() override { SetLoaded(kQCFather, {}); }
  void LoadName() override;
  void LoadDate1() override;
  void LoadDate2() override;
};

class QCPaveObject : public QCContainerObject {
 public:
  // Enters the retention list of its range.
  QCPaveObject(QCCache* owner, uint32_t id, int index, QCClassDesc* range);

  int GetKind() const override { return kQCPaveKind; }
  int32_t GetTypeCode() const override { return kQCPaveType; }
  std::array<int32_t, 4> GetEnvelope() override;
  void Delete() override {}
  int ListContents(std::vector<std::pair<uint32_t, int32_t>>& out, int first, int maximum,
                   std::span<const int32_t> kinds) override;
  QCClassDesc* Range() const { return range_; }

 protected:
  void LoadValues() override;
  void LoadData() override;
  void LoadSons() override { SetLoaded(kQCSons, {}); }
  void LoadFather() override { SetLoaded(kQCFather, {}); }
  void LoadName() override { SetLoaded(kQCName, {}); }
  void LoadDate1() override;
  void LoadDate2() override;

  QCClassDesc* range_;
};

class QCRootPave : public QCPaveObject {
 public:
  QCRootPave(QCCache* owner, QCClassDesc* range);

  int ListContents(std::vector<std::pair<uint32_t, int32_t>>& out, int first, int maximum,
                   std::span<const int32_t> kinds) override;
  void ReloadRelations() override;
  // Gathers a member whose geometry appeared in the session.
  void Attach(QCObject* member);

 protected:
  void LoadRelations() override { SetLoaded(kQCRelations, {}); }
  void LoadValues() override { SetLoaded(kQCValues, {}); }
  void LoadData() override;
  void LoadDate1() override { SetLoaded(kQCDate1, {}); }
  void LoadDate2() override { SetLoaded(kQCDate2, {}); }
};
