// Repeated blocks of a VEC file. Each block is known by two independent 64-bit hashes of its
// type and identifier and its position: those go to a sequence that spills to scratch files,
// sorted there, so that the blocks of one identifier come together. Only those of an identifier
// met more than once are read again, whole, and compared with the first of them; a block whose
// type and identifier differ from the first's although both hashes agree is taken for the
// distinct block it is. The verdicts, few in any real file, are sorted by position in the same
// way and read in step with the file when it is split.
#include "translator/earepeat.h"

#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "session/session.h"
#include "translator/eafile.h"
#include "translator/eareader.h"

namespace {

struct Entry {
  std::uint64_t h1;
  std::uint64_t h2;
  std::int64_t position;
};

// The library's hash of the identifier, and FNV-1a of it: a hash unrelated to the first, so
// that two identifiers must collide under both to be taken for one. The type goes into each.
std::uint64_t Hash1(int type, std::string_view id) {
  return std::hash<std::string_view>{}(id) ^ (static_cast<std::uint64_t>(type) << 56);
}

std::uint64_t Hash2(int type, std::string_view id) {
  std::uint64_t hash = 14695981039346656037ull ^ static_cast<std::uint64_t>(type);
  for (unsigned char c : id) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// The block at position, read whole: its type, identifier and fields; false when it cannot be
// read.
bool ReadAt(MtflHandle file, std::int64_t position, int& type, std::string& id, Fields& fields) {
  // A read that reached the end leaves the file to be rewound before it seeks.
  if (MtflAtEnd(file) == 1 && MtflRewind(file) != 1) return false;
  if (MtflSeekBlock(file, static_cast<long>(position - 1)) != 1) return false;
  MtflBlock block{};
  unsigned long count = 0;
  if (EaNextBlock(file, &block, &type, &id, &count) != 0) return false;
  fields.clear();
  bool read = true;
  for (unsigned long i = 1; i <= count && read; ++i) {
    std::string name, value;
    std::size_t length = 0;
    char format = 0;
    int charset = 0;
    read = EaGetField(&block, i, &name, &value, &length, &format, &charset) == 0;
    if (read) fields.emplace_back(std::move(name), std::move(value));
  }
  return MtflBlockDestroy(&block) == 1 && read;
}

// Judges the blocks at the positions of members (rising), which share both hashes: every one
// that is of the first's type and identifier gets a verdict in out, unless all of them are
// identical, when the first is read as any other block.
bool Judge(MtflHandle file, const AeSpool<std::int64_t>& members, AeSpool<EaRepeatVerdict>& out) {
  AeSpool<std::int64_t> same;  // those of the first's type and identifier
  int firstType = 0;
  std::string firstId;
  Fields first, fields;
  bool differ = false;
  AeSpool<std::int64_t>::Reader reader(members);
  std::int64_t position = 0;
  for (bool head = true; reader.Next(position); head = false) {
    int type = 0;
    std::string id;
    if (!ReadAt(file, position, type, id, head ? first : fields)) return false;
    if (head) {
      firstType = type;
      firstId = std::move(id);
    } else if (type != firstType || id != firstId) {
      continue;
    } else if (fields != first) {
      differ = true;
    }
    same.Add(position);
  }
  if (AeScratchFailed()) return false;
  const std::uint64_t count = same.size();
  if (count < 2) return true;
  AeSpool<std::int64_t>::Reader again(same);
  for (bool head = true; again.Next(position); head = false) {
    EaRepeatVerdict verdict{};
    verdict.position = position;
    verdict.count = count;
    verdict.repeat = differ ? EaRepeat::kOther : EaRepeat::kSame;
    if (differ || !head) out.Add(verdict);
  }
  return !AeScratchFailed();
}

}  // namespace

int EaRepeats::Survey(MtflHandle file, const std::string& fileName) {
  verdicts_.reset();
  reader_.reset();
  more_ = false;
  std::unique_ptr<AeSpool<Entry>> sorted;
  {
    AeSpool<Entry> entries;
    std::string id;
    while (MtflAtEnd(file) == 0) {
      int type = 0;
      long position = 0;
      if (MtflSkimBlock(file, &type, &id, &position) != 1) return EaReportReadFailure(fileName);
      entries.Add({Hash1(type, id), Hash2(type, id), position});
    }
    if (AeScratchFailed()) return kSesReported;
    sorted = AeSorted(entries, [](const Entry& a, const Entry& b) {
      return std::tie(a.h1, a.h2, a.position) < std::tie(b.h1, b.h2, b.position);
    });
  }
  AeSpool<EaRepeatVerdict> found;
  {
    AeSpool<Entry>::Reader reader(*sorted);
    Entry entry{};
    bool have = reader.Next(entry);
    while (have) {
      const Entry head = entry;
      std::unique_ptr<AeSpool<std::int64_t>> members;
      while ((have = reader.Next(entry)) && entry.h1 == head.h1 && entry.h2 == head.h2) {
        if (!members) {
          members = std::make_unique<AeSpool<std::int64_t>>();
          members->Add(head.position);
        }
        members->Add(entry.position);
      }
      if (members && !Judge(file, *members, found)) {
        if (AeScratchFailed()) return kSesReported;
        return EaReportReadFailure(fileName);
      }
    }
  }
  if (AeScratchFailed()) return kSesReported;
  sorted.reset();
  verdicts_ = AeSorted(found, [](const EaRepeatVerdict& a, const EaRepeatVerdict& b) {
    return a.position < b.position;
  });
  if (AeScratchFailed()) return kSesReported;
  if (MtflRewind(file) != 1) return EaReportReadFailure(fileName);
  reader_ = std::make_unique<AeSpool<EaRepeatVerdict>::Reader>(*verdicts_);
  more_ = reader_->Next(next_);
  return 0;
}

EaRepeat EaRepeats::At(long position, std::uint64_t* count) {
  while (more_ && next_.position < position) more_ = reader_->Next(next_);
  if (!more_ || next_.position != position) return EaRepeat::kNone;
  *count = next_.count;
  return next_.repeat;
}
