// The words of one client request as its handler reads and writes them, in the session's
// buffer: arguments read only within what the client sent (a count that does not fit is refused
// with message 26028, thrown), results written only within the buffer. Used by the handlers alone.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>
#include <string>

#include "cache/qcmes.h"
#include "cache/qcmeslist.h"
#include "cache/qcmessage.h"

namespace qcreqwords {

using Message = std::span<int32_t>;

inline constexpr int kNameWords = 2;  // a name of 8 characters

inline int Size(Message m) { return static_cast<int>(m.size()); }

// A count from 1 as a position from 0, without overflow at the lowest word.
inline int FromOne(int32_t n) { return n == INT32_MIN ? INT32_MIN : n - 1; }

// A word plus a small number, as the 32-bit word wraps.
inline int32_t Wrapped(int32_t word, int32_t add) {
  return static_cast<int32_t>(static_cast<uint32_t>(word) + static_cast<uint32_t>(add));
}

inline uint32_t Id(Message m, int word) {
  return static_cast<uint32_t>(m[static_cast<std::size_t>(word)]);
}

// Sets word 1 and ends the reply with 0.
inline void EndReply(Message m, int length) {
  m[kQCMessageLength] = length;
  if (length >= 1 && length <= Size(m)) m[static_cast<std::size_t>(length - 1)] = 0;
}

// Puts 0 (or the given mark) in the last word of the message as word 1 gives it.
inline void MarkLast(Message m, int32_t mark = 0) {
  const int length = m[kQCMessageLength];
  if (length >= 1 && length <= Size(m)) m[static_cast<std::size_t>(length - 1)] = mark;
}

// The words the client sent: the request's length word, at least the header.
inline int Sent(Message m) {
  return std::clamp<int>(m[kQCMessageLength], kQCMessageHeader, Size(m));
}

// A request whose count is negative or announces more words than it holds is refused whole
// (error reply, nothing changed): clamping it would act on values the client never sent.
[[noreturn]] inline void RefuseCounts(Message m) {
  QCMes refused(kQCMesError, kQCMesBadCounts, m[kQCMessageCode]);
  refused.SetWhere("QCInterface", __LINE__);
  refused.Throw();
}

inline void CheckFits(Message m, int word, int64_t words) {
  if (words < 0 || word + words > Sent(m)) RefuseCounts(m);
}

// A text of the given length packed from a word on, all of it within the request.
inline std::string TextAt(Message m, int word, int32_t length) {
  CheckFits(m, word, length < 0 ? -1 : (int64_t{length} + 3) / 4);
  const int words = static_cast<int>((int64_t{length} + 3) / 4);
  std::string text;
  UnpackString(text, m.subspan(static_cast<std::size_t>(word), static_cast<std::size_t>(words)),
               words, length);
  return text;
}

// Packs a text from a word on: its number of words, or -1 when it does not fit.
inline int PutText(Message m, int word, const std::string& text) {
  const int words = static_cast<int>((text.size() + 3) / 4);
  if (word + words + 1 > Size(m)) return -1;
  PackString(text, m.subspan(static_cast<std::size_t>(word), static_cast<std::size_t>(words)),
             static_cast<int>(text.size()), words);
  return words;
}

// Words counted from a word on, all of them within the request.
inline std::span<const int32_t> WordsAt(Message m, int word, int32_t count) {
  CheckFits(m, word, count);
  return m.subspan(static_cast<std::size_t>(word), static_cast<std::size_t>(count));
}

// Copies words into the message from a word on, as many as fit before the reply's end words.
inline int CopyOut(Message m, int word, std::span<const int32_t> words, int after) {
  const int n =
      std::clamp<int>(static_cast<int>(words.size()), 0, std::max(0, Size(m) - word - after));
  std::copy_n(words.begin(), n, m.begin() + word);
  return n;
}

inline std::string NameAt(Message m, int word) {
  std::string name;
  UnpackString(name, m.subspan(static_cast<std::size_t>(word), kNameWords), kNameWords, 8);
  return name;
}

inline void PutName(Message m, int word, const std::string& name) {
  PackString(name.substr(0, 8), m.subspan(static_cast<std::size_t>(word), kNameWords),
             static_cast<int>(std::min<std::size_t>(name.size(), 8)), kNameWords);
}

}  // namespace qcreqwords
