// A singly linked list of untyped pointers with its count, and an iterator over a range of it
// that can unlink the element it stands on. The list owns its nodes, never what they point to.
#pragma once

class QCList {
 public:
  struct Node {
    void* item;
    Node* next;
  };

  QCList() = default;
  QCList(const QCList&) = delete;
  QCList& operator=(const QCList&) = delete;
  ~QCList();

  // Position 0 (or any position of an empty list) inserts at the head, -1 appends, 1 to count-1
  // inserts before that element; any other position inserts nothing. Returns the count.
  int Insert(void* item, int position);
  // Position 0 or less removes the head, n element n; the item removed, or null when the
  // position is not below the count.
  void* Remove(int position);
  // The node at the position, or null when it is not below the count.
  Node* NodeAt(int position) const;
  int Count() const { return count_; }

 private:
  friend class QCListIter;
  Node* head_ = nullptr;
  int count_ = 0;
};

class QCListIter {
 public:
  explicit QCListIter(QCList& list) : list_(list) {}

  // From element first to element last (-1: the last element), cut to the list.
  void Reset(int first, int last);
  bool Valid() const { return current_ != nullptr && position_ <= last_; }
  void Next();
  void* Current() const { return current_ != nullptr ? current_->item : nullptr; }
  int Position() const { return position_; }
  // Unlinks the current element; the one after it becomes current. Returns the item removed.
  void* RemoveCurrent();

 private:
  QCList& list_;
  QCList::Node* previous_ = nullptr;
  QCList::Node* current_ = nullptr;
  int position_ = 0;
  int last_ = -1;
};
