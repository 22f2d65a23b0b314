// Flow and Table: the sequence types that interface descriptions may pass (Flot is Flow's French
// spelling), with their wire form: a 4-byte count, then each element in its own encoding.
// A sequence of char* owns its texts: they are new[] copies, freed with the sequence, deep-copied
// with it. Reading grows the sequence element by element, so a count the peer never backs with
// data costs no memory; a sequence cut short reads as empty, and a negative count is a broken
// stream that drops the connection.
#pragma once

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "zelrpc/runtime/svcsocket.h"

template <class T>
class SvcSequence : public std::vector<T> {
 public:
  static constexpr bool kOwnsTexts = std::is_same_v<T, char*>;

  SvcSequence() = default;
  SvcSequence(const SvcSequence& other) : std::vector<T>(other) {
    if constexpr (kOwnsTexts)
      for (char*& text : *this) text = Copy(text);
  }
  SvcSequence(SvcSequence&& other) noexcept : std::vector<T>(std::move(other)) { other.clear(); }
  SvcSequence& operator=(SvcSequence other) noexcept {
    this->swap(other);
    return *this;
  }
  ~SvcSequence() { release(); }

  // Empties the sequence, freeing owned texts.
  void reset() {
    release();
    this->clear();
  }

 private:
  static char* Copy(const char* text) {
    if (text == nullptr) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
  }
  void release() {
    if constexpr (kOwnsTexts)
      for (char* text : *this) delete[] text;
  }
};

template <class T>
class Flow : public SvcSequence<T> {};

template <class T>
using Flot = Flow<T>;

template <class T>
class Table : public SvcSequence<T> {};

template <class T>
struct SvcIsSequence : std::false_type {};
template <class T>
struct SvcIsSequence<Flow<T>> : std::true_type {};
template <class T>
struct SvcIsSequence<Table<T>> : std::true_type {};

// The fewest bytes one element takes on the wire (0 for types whose operators are the user's).
template <class T>
constexpr size_t SvcWireMinimum() {
  if constexpr (std::is_same_v<T, char*> || SvcIsSequence<T>::value)
    return 4;
  else if constexpr (std::is_arithmetic_v<T>)
    return sizeof(T) == 1 ? 1 : sizeof(T) == 2 ? 2 : sizeof(T) <= 4 ? 4 : 8;
  else
    return 0;
}

template <class T>
SvcSocket& operator<<(SvcSocket& socket, const SvcSequence<T>& items) {
  socket << static_cast<int>(items.size());
  for (const T& item : items) socket << item;
  return socket;
}

template <class T>
SvcSocket& operator>>(SvcSocket& socket, SvcSequence<T>& items) {
  items.reset();
  int count = 0;
  socket >> count;
  if (socket.fd() == -1) return socket;
  if (count < 0) {
    socket.dropBrokenStream(("==> SvcSocket : sequence count " + std::to_string(count) +
                             " announced by " + socket.peerText() + ", no count\n")
                                .c_str());
    return socket;
  }
  // A count the limits could never hold is refused before anything waits for its elements.
  size_t least = static_cast<size_t>(count) * SvcWireMinimum<T>();
  if (least > 4 * socket.stringLimit()) {
    socket.dropBrokenStream(("==> SvcSocket : sequence of " + std::to_string(count) +
                             " elements announced by " + socket.peerText() +
                             ", over the size limit of " + std::to_string(4 * socket.stringLimit()) +
                             " bytes\n")
                                .c_str());
    return socket;
  }
  socket.requireBuffered(least);
  for (int i = 0; i < count; ++i) {
    T item{};
    socket >> item;
    if (socket.fd() == -1) {
      if constexpr (SvcSequence<T>::kOwnsTexts) delete[] item;
      items.reset();
      return socket;
    }
    items.push_back(item);
  }
  return socket;
}
