// A cached object: one object of the upstream base within one session, with eight attribute
// slots (values, relations, sons, father, data, name, two dates) that load on first need through
// the session's cache, change in place, and are written back at commit or restored at rollback.
// Owns its attribute words; lives as long as something references it (the lists that keep it hold
// one reference each). Never speaks to the upstream itself: loads and writes go through QCCache.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cache/qcidmap.h"
#include "cache/qcwordbuf.h"

class QCCache;

enum QCAttrNumber {
  kQCValues = 0,
  kQCRelations = 1,
  kQCSons = 2,
  kQCFather = 3,
  kQCData = 4,
  kQCName = 5,
  kQCDate1 = 6,
  kQCDate2 = 7,
};
inline constexpr int kQCAttrCount = 8;

enum QCAttrState {
  kQCNotLoaded = 0,
  kQCRelationsChanged = 1,  // relations of a container changed before they were loaded
  kQCClean = 2,
  kQCChanged = 3,
  kQCDeleted = 4,
  kQCNew = 5,
  kQCNewChanged = 6,
  kQCNewDeleted = 7,
};

inline constexpr uint32_t kQCRootId = 0xFFFFFFFFu;

// One attribute slot: its state, its current words and the copy saved at its first change.
class QCAttr {
 public:
  int number = 0;
  int state = kQCNotLoaded;

  std::span<const int32_t> Words() const {
    return {value_.Data(), static_cast<std::size_t>(count_)};
  }
  std::span<int32_t> Words() { return {value_.Data(), static_cast<std::size_t>(count_)}; }
  std::span<const int32_t> Saved() const {
    return {saved_.Data(), static_cast<std::size_t>(savedCount_)};
  }
  bool HasSaved() const { return hasSaved_; }
  int Count() const { return count_; }

  void Assign(std::span<const int32_t> words);
  void Append(std::span<const int32_t> words);
  // Keeps the current words as the saved copy, once: copied when the words are edited in place
  // (relations, sons), moved otherwise.
  void Save();
  void DropValues();
  void DropSaved();
  // Puts the saved copy back as the current words; false when nothing was saved.
  bool Restore();

 private:
  QCWordBuf value_;
  QCWordBuf saved_;
  int count_ = 0;
  int savedCount_ = 0;
  bool hasSaved_ = false;
};

class QCObject : public QCMapped {
 public:
  // A built object enters the cache's object map; a new one starts with every attribute new.
  QCObject(QCCache* owner, uint32_t id, int index, bool isNew);
  ~QCObject() override;
  QCObject(const QCObject&) = delete;
  QCObject& operator=(const QCObject&) = delete;

  virtual int MergesRelations() const { return 0; }
  virtual int GetKind() const = 0;
  virtual int32_t GetTypeCode() const = 0;
  virtual std::array<int32_t, 4> GetEnvelope();
  virtual void UpdateEnvelope() = 0;

  // Values from position first (from 0), at most count of them; none from the end on.
  virtual std::vector<int32_t> GetValues(int first, int count);
  virtual void SetValues(std::span<const int32_t> words);
  // The n-th (from 1) current pair whose other id is 1 or more and that matches the kind (0:
  // every pair). Returns 1 with the full kind word and the other id, 0 when there is none.
  virtual int GetRelation(int n, int32_t& kind, uint32_t& other);
  virtual void AddRelation(int32_t kind, uint32_t other);
  virtual void RemoveRelation(int32_t kind, uint32_t other);
  virtual void Delete();
  virtual std::vector<int32_t> GetData();
  virtual void SetData(std::span<const int32_t> words);
  virtual std::string GetName();
  virtual void SetName(const std::string& name);
  virtual void ClearName();
  virtual void DetachFromFather();
  virtual uint32_t GetSon(int n);
  virtual void AddSon(uint32_t son);
  virtual uint32_t GetFather();
  // Pairs (id, value) of a container's contents after the first `first`, at most `maximum`;
  // kinds selects the types a pave lists (empty: all). Plain objects list nothing.
  virtual int ListContents(std::vector<std::pair<uint32_t, int32_t>>& out, int first, int maximum,
                           std::span<const int32_t> kinds);
  // which 1: date 1, any other: date 2. Four words, zeros when there is none.
  std::array<int32_t, 4> GetDate(int which);
  void SetDate1(const std::string& text);
  void SetDate2(const std::string& text);
  std::string FormatDate(int which);
  // The name saved at the first change of the name; false when the name was not changed.
  bool PeekName(std::string& name) const;
  virtual void ReloadRelations();

  void AddRef() { ++refs_; }
  // Drops one reference; the last one destroys the object unless it is being destroyed already.
  void Release();
  int RefCount() const { return refs_; }
  void Pin() { pinned_ = true; }
  bool Pinned() const { return pinned_; }

  bool IsNew() const;
  bool IsModified() const;
  bool IsDeleted() const;
  // attr -1: any of values, data, name and the dates changed; else that attribute.
  bool HasOwnChanges(int attr = -1) const;
  // attr -1: every attribute.
  void Invalidate(int attr = -1);
  void EnsureLoaded(int attr);

  // Commit: writes each changed attribute through the cache; Validate then makes them clean.
  void CommitAttrs();
  void Validate();
  void RollbackAttrs();

  uint32_t Id() const { return id_; }
  int Index() const { return index_; }
  QCCache* Owner() const { return owner_; }
  const QCAttr& Attr(int n) const { return attrs_[static_cast<std::size_t>(n)]; }
  // For the cache's loaders: the words of an attribute as the upstream gave them.
  void SetLoaded(int attr, std::span<const int32_t> words);
  // Drops the references this object holds on others (before a whole cache is torn down).
  virtual void DropReferences() {}

  // Attribute edits that keep the state machine: save once, then mark changed.
  void BeginChange(int attr);
  // Removes every relation pair with the other id (kind 0) or the first matching one.
  bool RemovePairWith(int32_t kind, uint32_t other, bool all);
  void AppendPair(int32_t kind, uint32_t other);
  void SetFatherWord(uint32_t father);
  void RemoveSonWord(uint32_t son);

  // The current time as date words, a date text read into words and written back.
  static std::array<int32_t, 4> Now();
  static std::array<int32_t, 4> ParseDate(const std::string& text);
  static std::string DateText(std::span<const int32_t> words);

 protected:
  virtual void LoadRelations() = 0;
  virtual void LoadValues() = 0;
  virtual void LoadData() = 0;
  virtual void LoadSons() = 0;
  virtual void LoadFather() = 0;
  virtual void LoadName() = 0;
  virtual void LoadDate1() = 0;
  virtual void LoadDate2() = 0;

  QCAttr& AttrRef(int n) { return attrs_[static_cast<std::size_t>(n)]; }
  void Guard();
  void SetDate(int attr, const std::array<int32_t, 4>& words);

  std::array<int32_t, 4> envelope_{0x7fffffff, 0x7fffffff, INT32_MIN, INT32_MIN};

 private:
  void CommitRelations();

  QCCache* owner_;
  int refs_ = 0;
  uint32_t id_;
  int index_;
  bool pinned_ = false;
  std::array<QCAttr, kQCAttrCount> attrs_;
};
