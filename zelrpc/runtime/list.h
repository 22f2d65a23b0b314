// List: the RPC framework's one container, a singly linked list of item pointers addressed by
// 0-based position, and ListIterator, a cursor over a range of positions that can remove the
// current item and append after the previous one.
// A List owns its nodes, never its items: removing a node hands the item back to the caller
// (only deleteAll deletes items). Out-of-range positions print "==> List : ..." on stderr.
#pragma once

#include <cstdint>
#include <utility>

// Prints the out-of-range notice; insert uses the capitalised text, remove and nodeAt the other.
void ListReportInsertOutOfBounds();
void ListReportOutOfBounds();

template <class T>
struct ListNode {
  T* item;
  ListNode* next;
};

template <class T>
class List {
 public:
  List() = default;
  ~List() { clear(); }
  List(const List&) = delete;
  List& operator=(const List&) = delete;
  List(List&& other) noexcept { takeOver(other); }
  List& operator=(List&& other) noexcept {
    if (this != &other) takeOver(other);
    return *this;
  }

  int32_t count() const { return count_; }
  ListNode<T>* head() const { return head_; }

  // 0 puts the item first, -1 last, p from 1 to count - 1 makes it position p.
  void insert(T* item, int32_t position) {
    if (position == 0 || (position == -1 && count_ == 0)) {
      head_ = new ListNode<T>{item, head_};
    } else if (position == -1 || (position >= 1 && position < count_)) {
      ListNode<T>* before = head_;
      int32_t stop = position == -1 ? count_ - 1 : position - 1;
      for (int32_t i = 0; i < stop; ++i) before = before->next;
      before->next = new ListNode<T>{item, before->next};
    } else {
      ListReportInsertOutOfBounds();
      return;
    }
    ++count_;
  }

  // Unlinks the node at the position and returns its item; none when out of range.
  T* remove(int32_t position) {
    if (position < 0 || position >= count_) {
      ListReportOutOfBounds();
      return nullptr;
    }
    ListNode<T>** link = &head_;
    for (int32_t i = 0; i < position; ++i) link = &(*link)->next;
    ListNode<T>* node = *link;
    *link = node->next;
    --count_;
    T* item = node->item;
    delete node;
    return item;
  }

  ListNode<T>* nodeAt(int32_t position) const {
    if (position < 0 || position >= count_) {
      ListReportOutOfBounds();
      return nullptr;
    }
    ListNode<T>* node = head_;
    for (int32_t i = 0; i < position; ++i) node = node->next;
    return node;
  }

  // Frees every node; the items stay with whoever else holds them.
  void clear() {
    while (head_) {
      ListNode<T>* next = head_->next;
      delete head_;
      head_ = next;
    }
    count_ = 0;
  }

  void deleteAll() {
    while (head_) {
      ListNode<T>* next = head_->next;
      delete head_->item;
      delete head_;
      head_ = next;
    }
    count_ = 0;
  }

  // Takes the other list's nodes; this list's own nodes are freed first so none is lost.
  void takeOver(List& other) {
    if (&other == this) return;
    clear();
    head_ = std::exchange(other.head_, nullptr);
    count_ = std::exchange(other.count_, 0);
  }

 private:
  template <class>
  friend class ListIterator;

  ListNode<T>* head_ = nullptr;
  int32_t count_ = 0;
};

template <class T>
class ListIterator {
 public:
  ListIterator() = default;
  explicit ListIterator(List<T>& list, int32_t start = 0, int32_t last = -1) {
    init(list, start, last);
  }

  void init(List<T>& list, int32_t start = 0, int32_t last = -1) {
    list_ = &list;
    setRange(start, last);
  }

  void setRange(int32_t start, int32_t last) {
    position_ = start;
    int32_t end = list_->count_ - 1;
    last_ = (last == -1 || last > end) ? end : last;
    if (start > 0) {
      previous_ = list_->nodeAt(start - 1);
      current_ = previous_ ? previous_->next : nullptr;
    } else {
      previous_ = nullptr;
      current_ = list_->head_;
    }
  }

  // The walk goes on while the current position lies within the range.
  bool more() const { return current_ != nullptr && last_ >= position_; }
  T* item() const { return current_ ? current_->item : nullptr; }
  ListNode<T>* current() const { return current_; }
  int32_t position() const { return position_; }
  int32_t last() const { return last_; }

  void next() {
    ++position_;
    if (position_ > last_ || current_ == nullptr) {
      current_ = nullptr;
    } else {
      previous_ = current_;
      current_ = current_->next;
    }
  }

  // Unlinks the current node and moves on to the following one (the walk needs no next()).
  T* removeCurrent() {
    if (current_ == nullptr) return nullptr;
    ListNode<T>* node = current_;
    if (previous_)
      previous_->next = node->next;
    else
      list_->head_ = node->next;
    --list_->count_;
    --last_;
    current_ = position_ <= last_ ? node->next : nullptr;
    T* item = node->item;
    delete node;
    return item;
  }

  // Links the item after the previous node (first when there is none); the current node and
  // the rest of the walk keep their place, one position further on.
  void append(T* item) {
    ListNode<T>** link = previous_ ? &previous_->next : &list_->head_;
    *link = new ListNode<T>{item, *link};
    previous_ = *link;
    ++position_;
    ++last_;
    ++list_->count_;
  }

 private:
  List<T>* list_ = nullptr;
  ListNode<T>* previous_ = nullptr;
  ListNode<T>* current_ = nullptr;
  int32_t position_ = 0;
  int32_t last_ = -1;
};
