// Journals of a kept base laid out as its writer lays them out, for the tests and the fuzz
// target that give the replay operations of their own making: each operation is a header
// (magic, entry count, number, bytes, sum, the base's tag) and its entries, each a header (file,
// length, offset) and its bytes; the sum covers everything after the operation's header. Host byte
// order, as the writer's.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace journalcraft {

struct Entry {
  std::uint32_t file;
  std::int64_t offset;
  std::string bytes;
};

inline std::uint32_t Sum(const std::string& data) {
  std::uint64_t h = 14695981039346656037ull ^ data.size();
  std::size_t i = 0;
  for (; i + 8 <= data.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, data.data() + i, 8);
    h = (h ^ w) * 1099511628211ull;
  }
  for (; i < data.size(); ++i)
    h = (h ^ static_cast<std::uint64_t>(static_cast<unsigned char>(data[i]))) * 1099511628211ull;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// The word a base's journal carries in each operation: the identity kept in bytes 41 to 48 of
// its NAME.DIR, folded (the first four bytes and the next four exclusive-or'ed).
inline std::uint32_t Tag(const std::string& dir) {
  std::uint32_t a = 0, b = 0;
  if (dir.size() >= 48) {
    std::memcpy(&a, dir.data() + 40, 4);
    std::memcpy(&b, dir.data() + 44, 4);
  }
  return a ^ b;
}

// Operation number seq holding the entries, of the base whose journal carries tag.
inline std::string Operation(std::uint64_t seq, const std::vector<Entry>& entries,
                             std::uint32_t tag = 0) {
  std::string body;
  for (const Entry& e : entries) {
    const std::uint32_t head[2] = {e.file, static_cast<std::uint32_t>(e.bytes.size())};
    body.append(reinterpret_cast<const char*>(head), sizeof head);
    body.append(reinterpret_cast<const char*>(&e.offset), sizeof e.offset);
    body += e.bytes;
  }
  struct {
    std::uint32_t magic, count;
    std::uint64_t seq, bytes;
    std::uint32_t sum, tag;
  } h{0x334A564E, static_cast<std::uint32_t>(entries.size()), seq, body.size(), Sum(body), tag};
  return std::string(reinterpret_cast<const char*>(&h), sizeof h) + body;
}

}  // namespace journalcraft
