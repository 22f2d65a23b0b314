// Read-back of the temporary metafiles. Each open file has an index of its blocks in memory:
// in one 64-bit word, the high bits of a hash of the block's type and identifier above the
// block's position minus 1, what the metafile layer needs to seek back to it; 8 bytes a block,
// sorted once the file is indexed. The index is made from the split's notes of the blocks it
// wrote, or, for a file without them, by reading the file through. A block found through the
// index is checked against the type and identifier asked for, so a hash shared by two blocks
// costs a read, never a wrong block.
#include "translator/eatemp.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "edigeo/edigeo.h"
#include "fed/fed.h"
#include "session/session.h"
#include "translator/eafile.h"
#include "translator/easplit.h"
#include "translator/eastate.h"

namespace {

constexpr std::size_t kMaxSlots = 20;

// Hash of type and identifier above position - 1, in the order the blocks were met until
// sorted. A file of 256 GiB or more is not indexed.
using BlockIndex = std::vector<uint64_t>;
constexpr int kPositionBits = 38;
constexpr uint64_t kPositionMask = (uint64_t{1} << kPositionBits) - 1;

struct Slot {
  std::string name;
  MtflHandle metafile = 0;
  BlockIndex index;
};

struct {
  std::vector<Slot> slots;
  bool noted[4] = {false, false, false, false};
  // The index of each file that the split wrote, made as it wrote the blocks: the file is then
  // not read through again when it is opened. Taken by the slot that opens it.
  struct Notes {
    std::deque<uint64_t> index;  // grows by pieces, never copied whole as it grows
    bool whole = true;  // false once a position could not be noted: the file is read through
  };
  std::unordered_map<std::string, Notes> written;
} g;

std::string LocatorName(MtflHandle metafile, std::string_view type, std::string_view id) {
  std::string name = std::to_string(metafile);
  name += type;
  name += id;
  return name;
}

uint64_t BlockHash(std::string_view type, std::string_view id) {
  std::string key(type);
  key.push_back(';');
  key += id;
  return std::hash<std::string>{}(key) & ~kPositionMask;
}

// Every block of a freshly opened metafile enters the index; the file is then rewound. Blocks
// of one hash keep their file order: the last of a repeated identifier is the one found. The
// blocks are only skimmed: each is read whole, and checked, when it is used.
bool IndexBlocks(MtflHandle metafile, BlockIndex& index) {
  index.clear();
  while (MtflAtEnd(metafile) == 0) {
    int type = 0;
    std::string id;
    long position = 0;
    if (MtflSkimBlock(metafile, &type, &id, &position) != 1) return false;
    const char* typeName = EdiBlockTypeName(type);
    if (position < 1 || static_cast<uint64_t>(position - 1) > kPositionMask) return false;
    index.push_back(BlockHash(typeName != nullptr ? typeName : "", id) |
                    static_cast<uint64_t>(position - 1));
  }
  // Blocks of one hash stay in file order, their positions rising.
  std::sort(index.begin(), index.end());
  index.shrink_to_fit();
  return MtflRewind(metafile) == 1;
}

// Whether the block read is the one of that type and identifier.
bool IsBlock(const MtflBlock* block, std::string_view type, std::string_view id) {
  int number = 0;
  const char* blockId = nullptr;
  if (MtflBlockType(block, &number) != 1 || MtflBlockId(block, &blockId) != 1) return false;
  const char* typeName = EdiBlockTypeName(number);
  return typeName != nullptr && type == typeName && blockId != nullptr && id == blockId;
}

// The decimals of a C value: the most digits after a separator among its coordinates, trailing
// zeros not counted; 10 when some coordinate has no separator left after it.
int CDecimals(std::string_view text, int coordinates) {
  int most = 0;
  std::size_t at = 0;
  for (int i = 0; i < coordinates; ++i) {
    std::size_t point = text.find_first_of(".,", at);
    if (point == std::string_view::npos) return 10;
    std::size_t end = point + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    std::size_t last = end;
    while (last > point + 1 && text[last - 1] == '0') --last;
    most = std::max(most, static_cast<int>(last - point - 1));
    std::size_t next = text.find(';', at);
    at = next == std::string_view::npos ? text.size() : next + 1;
  }
  return most;
}

int Log10Floor(int factor) {
  int n = 0;
  for (long long f = factor; f >= 10; f /= 10) ++n;
  return n;
}

// value with `decimals` digits, its point moved `shift` places right: the digits before the
// point as a 32-bit integer (truncated toward zero), lost set when a non-zero digit follows.
bool ShiftValue(double value, int decimals, int shift, int32_t& out, bool& lost) {
  if (!std::isfinite(value)) return false;
  char buffer[400];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return false;
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = point == std::string_view::npos ? text : text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  // The digits before the point, then the first `shift` after it (zeros past its end).
  long long magnitude = 0;
  auto take = [&magnitude](char c) {
    magnitude = magnitude * 10 + (c - '0');
    return magnitude <= 2147483648LL;
  };
  for (const char c : whole)
    if (!take(c)) return false;
  const auto moved = static_cast<std::size_t>(shift);
  for (std::size_t i = 0; i < moved; ++i)
    if (!take(i < fraction.size() ? fraction[i] : '0')) return false;
  if (!negative && magnitude > 2147483647LL) return false;
  out = static_cast<int32_t>(negative ? -magnitude : magnitude);
  if (fraction.size() > moved && fraction.find_first_not_of('0', moved) != std::string_view::npos)
    lost = true;
  return true;
}

bool FieldValue(const MtflBlock* block, unsigned long i, std::string& value) {
  std::string name;
  std::size_t length = 0;
  char format = 0;
  int charset = 0;
  return EaGetField(block, i, &name, &value, &length, &format, &charset) == 0;
}

}  // namespace

void EaTempClear() {
  g.slots.clear();
  for (bool& noted : g.noted) noted = false;
}

int EaTempCloseAll() {
  int result = 0;
  for (const Slot& slot : g.slots) {
    if (EaFileClose(slot.metafile) != 0) result = -1;
  }
  g.slots.clear();
  return result;
}

int EaTempFile(std::string_view reference, std::string& file, MtflHandle& metafile) {
  file.clear();
  metafile = 0;
  const EaVecFile* vec = nullptr;
  // The VEC reference must end where a field of the reference ends: "L;V1" is not "L;V10".
  for (const EaVecFile& v : EaTheState().vecFiles) {
    if (reference.size() > v.reference.size() && reference.starts_with(v.reference) &&
        reference[v.reference.size()] == ';')
      vec = &v;
  }
  if (vec == nullptr) return -1;
  std::string extension = ".";
  extension += EaKeyField(reference, 3);
  file = EaTempFileName(vec->fileName, extension.c_str());
  for (const Slot& slot : g.slots) {
    if (slot.name == file) {
      metafile = slot.metafile;
      return 0;
    }
  }
  if (g.slots.size() >= kMaxSlots) return -1;
  MtflHandle opened = 0;
  int charset = 0;
  if (EaFileOpen(file, kEaOpenRead, &opened, &charset) != 0) return -1;
  BlockIndex index;
  auto given = g.written.find(file);
  if (given != g.written.end() && given->second.whole) {
    index.assign(given->second.index.begin(), given->second.index.end());
    g.written.erase(given);
    std::sort(index.begin(), index.end());
    index.shrink_to_fit();
  } else if (!IndexBlocks(opened, index)) {
    EaFileClose(opened);
    return -1;
  }
  g.slots.push_back({file, opened, std::move(index)});
  metafile = opened;
  return 0;
}

void EaTempForgetWritten() { g.written = {}; }

void EaTempTrimWritten() {
  for (auto& [file, notes] : g.written) notes.index.shrink_to_fit();
}

void EaTempNoteWritten(const std::string& file, std::string_view type, std::string_view id,
                       long position) {
  auto& notes = g.written[file];
  if (!notes.whole) return;
  if (position < 1 || static_cast<uint64_t>(position - 1) > kPositionMask) {
    notes = {{}, false};
    return;
  }
  notes.index.push_back(BlockHash(type, id) | static_cast<uint64_t>(position - 1));
}

int EaTempFindBlock(MtflHandle metafile, std::string_view type, std::string_view id,
                    MtflBlock* block) {
  const Slot* slot = nullptr;
  for (const Slot& s : g.slots)
    if (s.metafile == metafile) slot = &s;
  if (slot != nullptr) {
    const uint64_t hash = BlockHash(type, id);
    const auto first = std::lower_bound(slot->index.begin(), slot->index.end(), hash);
    const auto last = std::upper_bound(first, slot->index.end(), hash | kPositionMask);
    for (auto at = last; at != first;) {
      --at;
      if (MtflSeekBlock(metafile, static_cast<long>(*at & kPositionMask)) != 1 ||
          MtflReadBlock(metafile, block) != 1)
        return -1;
      // A read that reached the end leaves the file to be rewound before it seeks again.
      const bool found = IsBlock(block, type, id);
      if (MtflAtEnd(metafile) == 1 && MtflRewind(metafile) != 1) {
        MtflBlockDestroy(block);
        return -1;
      }
      if (found) return 0;
      MtflBlockDestroy(block);
    }
  }
  return 1;
}

int EaTempReadBlock(MtflHandle metafile, std::string_view type, std::string_view id,
                    MtflBlock* block) {
  const int read = EaTempFindBlock(metafile, type, id, block);
  if (read != 1) return read;
  SesReportError(-820, {LocatorName(metafile, type, id)});
  return kSesReported;
}

int EaScaleCoordinates(int xyFactor, int zFactor, std::string_view cValue, int32_t& x, int32_t& y,
                       int32_t& z, int& dimension, bool& lost) {
  std::string text(cValue);
  double dx = 0, dy = 0, dz = 0;
  int zPresent = 0;
  if (EdiParseC(text.c_str(), dx, dy, dz, zPresent) != 1) return -1;
  dimension = zPresent ? 3 : 2;
  int d = CDecimals(cValue, dimension);
  int t = xyFactor >= 1 ? Log10Floor(xyFactor) : 0;
  int u = zFactor >= 1 ? Log10Floor(zFactor) : 0;
  int decimals = t < d && u < d ? d : u < t ? t : u == 0 ? 1 : u;
  lost = false;
  if (!ShiftValue(dx, decimals, t, x, lost) || !ShiftValue(dy, decimals, t, y, lost)) return -1;
  z = kEaNoZ;
  if (zPresent && !ShiftValue(dz, decimals, t, z, lost)) return -1;
  return 0;
}

int EaScalePoint(std::string_view reference, std::string_view cValue, int kind, FedPoint& point,
                 int& dimension) {
  const ParGeneral& general = ParTheModel().general;
  bool lost = false;
  if (EaScaleCoordinates(general.xyFactor, general.zFactor, cValue, point.x, point.y, point.z,
                         dimension, lost) != 0)
    return -1;
  if (!lost) return 0;
  if (SesArgs().noteFlag == 0) {
    SesLogError("ER", 330,
                {std::string(reference), std::to_string(point.x), std::to_string(point.y),
                 std::to_string(point.z)});
  } else if (!g.noted[kind]) {
    g.noted[kind] = true;
    SesLogError("NT", kind);
  }
  return 0;
}

int EaBlockArc(const MtflBlock* block, std::string_view reference, GeomArc& arc) {
  unsigned long count = 0;
  if (MtflBlockFieldCount(block, &count) != 1) return -1;
  std::vector<FedPoint> points;
  for (unsigned long i = 1; i <= count; ++i) {
    std::string name, value;
    std::size_t length = 0;
    char format = 0;
    int charset = 0;
    if (EaGetField(block, i, &name, &value, &length, &format, &charset) != 0) return -1;
    if (name != "COR") continue;
    FedPoint point;
    int dimension = 0;
    if (EaScalePoint(reference, value, kEaArcPoint, point, dimension) != 0) return -1;
    points.push_back(point);
  }
  if (points.empty()) return -1;
  arc = GeomArc{};
  arc.name = std::string(reference);
  arc.start = points.front();
  arc.end = points.back();
  if (points.size() > 2) arc.points.assign(points.begin() + 1, points.end() - 1);
  return 0;
}

int EaBlockNode(const MtflBlock* block, std::string_view reference, int kind, FedPoint& node,
                int& dimension) {
  std::string value;
  if (!FieldValue(block, 3, value)) return -1;
  return EaScalePoint(reference, value, kind, node, dimension);
}
