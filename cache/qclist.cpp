#include "cache/qclist.h"

#include <algorithm>

QCList::~QCList() {
  while (head_ != nullptr) {
    Node* next = head_->next;
    delete head_;
    head_ = next;
  }
}

int QCList::Insert(void* item, int position) {
  if (position == 0 || head_ == nullptr) {
    head_ = new Node{item, head_};
  } else if (position == -1) {
    NodeAt(count_ - 1)->next = new Node{item, nullptr};
  } else if (position >= 1 && position < count_) {
    Node* before = NodeAt(position - 1);
    before->next = new Node{item, before->next};
  } else {
    return count_;
  }
  return ++count_;
}

void* QCList::Remove(int position) {
  if (position >= count_ || head_ == nullptr) return nullptr;
  Node* gone;
  if (position <= 0) {
    gone = head_;
    head_ = gone->next;
  } else {
    Node* before = NodeAt(position - 1);
    gone = before->next;
    before->next = gone->next;
  }
  void* item = gone->item;
  delete gone;
  --count_;
  return item;
}

QCList::Node* QCList::NodeAt(int position) const {
  if (position < 0 || position >= count_) return nullptr;
  Node* node = head_;
  for (int i = 0; i < position; ++i) node = node->next;
  return node;
}

void QCListIter::Reset(int first, int last) {
  position_ = first;
  last_ = last == -1 ? list_.count_ - 1 : std::min(last, list_.count_ - 1);
  previous_ = list_.NodeAt(first - 1);
  current_ = list_.NodeAt(first);
}

void QCListIter::Next() {
  if (current_ == nullptr) return;
  previous_ = current_;
  current_ = current_->next;
  ++position_;
}

void* QCListIter::RemoveCurrent() {
  if (current_ == nullptr) return nullptr;
  QCList::Node* gone = current_;
  if (previous_ == nullptr)
    list_.head_ = gone->next;
  else
    previous_->next = gone->next;
  current_ = gone->next;
  void* item = gone->item;
  delete gone;
  --list_.count_;
  --last_;
  return item;
}
