// Blocks of one VEC file that repeat the type and identifier of another block of the file, found
// before any block of it is translated: a pass over the file's identifiers goes to scratch
// storage, is sorted there, and only the blocks of an identifier met more than once are read
// again and compared, so memory stays the same whatever the file's size. Used by the splitting
// stage (translator/easplit.cpp) only; it reports nothing but a read or scratch failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "edigeo/edigeo.h"
#include "translator/aespill.h"

enum class EaRepeat : std::uint8_t {
  kNone,   // the only block of its type and identifier, or the first of identical ones
  kSame,   // identical, field for field, to the first of its type and identifier: read once
  kOther,  // one of blocks of one type and identifier that do not all say the same
};

// A block's verdict: where it is read, and how many blocks of its file share its type and
// identifier.
struct EaRepeatVerdict {
  std::int64_t position;
  std::uint64_t count;
  EaRepeat repeat;
};

class EaRepeats {
 public:
  // Surveys the metafile, open for reading at its first block, and leaves it rewound: 0, or
  // -9999 after a read failure (reported with fileName) or a scratch failure (logged).
  int Survey(MtflHandle file, const std::string& fileName);
  // The verdict on the block read at position, with the number of blocks of its type and
  // identifier. Asked of the file's blocks in order.
  EaRepeat At(long position, std::uint64_t* count);

 private:
  std::unique_ptr<AeSpool<EaRepeatVerdict>> verdicts_;
  std::unique_ptr<AeSpool<EaRepeatVerdict>::Reader> reader_;
  EaRepeatVerdict next_{};
  bool more_ = false;
};
