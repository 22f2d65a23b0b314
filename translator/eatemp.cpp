// Temporary files of the EDIGeO to FED direction. The split hands each block it keeps to a
// writer, which stores what the output stage takes back of it, already decoded: an arc's points
// and a node's point as FED integers (scaled once, not at every read), a text placement's field
// values. Numbers are in this machine's byte order: the files live only as long as the run.
//   record:    size of what follows (4 bytes), block type (1), identifier length (2), identifier,
//              then what the block's type holds:
//   arc:       status (1 byte: 0 read, 1 unreadable), point count (4), then for each point its
//              flags (1: digits lost, 2: z present), x and y (4 each) and z when present
//   node:      status, flags, dimension (1 byte each), x, y and z (4 each)
//   placement: value count (1 byte), then for each value its length (4) and its bytes
// Each open file has an index of its records in memory: in one 64-bit word, the high bits of a
// hash of the identifier above the record's offset; 8 bytes a record, sorted once the file is
// indexed. The index is made from the writer's notes, or, for a file without them, by reading
// the file through. A record found through the index is checked against the type and identifier
// asked for, so a hash shared by two identifiers costs a read, never a wrong block. Reads go
// through a window of the file, which serves in one read the records asked for in file order.
#include "translator/eatemp.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

struct EaTempNotes {
  std::deque<uint64_t> index;  // grows by pieces, never copied whole as it grows
  bool whole = true;           // false once an offset could not be noted: the file is read through
};

namespace {

constexpr std::size_t kMaxSlots = 20;
constexpr std::size_t kWindow = 32 * 1024;
constexpr std::size_t kWriteBatch = 64 * 1024;
// A record larger than this is no record the writer made.
constexpr uint32_t kMaxRecord = uint32_t{1} << 30;

// Hash of the identifier above the offset, in the order the records were met until sorted. A
// file of 256 GiB or more is not indexed.
using BlockIndex = std::vector<uint64_t>;
constexpr int kOffsetBits = 38;
constexpr uint64_t kOffsetMask = (uint64_t{1} << kOffsetBits) - 1;

constexpr uint8_t kLost = 1;
constexpr uint8_t kHasZ = 2;

struct Slot {
  std::string name;
  int fd = -1;
  bool ours = false;  // a file of arcs, nodes or text placements
  BlockIndex index;
  std::vector<char> window;
  uint64_t windowAt = 0;
};

struct {
  std::deque<Slot> slots;
  bool noted[4] = {false, false, false, false};
  // The index of each file that the split wrote, made as it wrote the blocks: the file is then
  // not read through again when it is opened. Taken by the slot that opens it.
  std::unordered_map<std::string, EaTempNotes> written;
} g;

uint64_t IdHash(std::string_view id) { return std::hash<std::string_view>{}(id) & ~kOffsetMask; }

bool Ours(std::string_view extension) {
  return extension == "PAR" || extension == "PNO" || extension == "ECR";
}

template <typename T>
void Put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
T Take(const char*& at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  at += sizeof value;
  return value;
}

// n bytes of the slot's file from offset at, through its window; null past the end of the file
// or when it cannot be read.
const char* Bytes(Slot& slot, uint64_t at, std::size_t n) {
  if (at >= slot.windowAt && at + n <= slot.windowAt + slot.window.size())
    return slot.window.data() + (at - slot.windowAt);
  const std::size_t want = std::max(n, kWindow);
  if (want == kWindow && slot.window.capacity() > 4 * kWindow) slot.window = {};
  slot.window.resize(want);
  std::size_t got = 0;
  while (got < want) {
    const ssize_t r =
        pread(slot.fd, slot.window.data() + got, want - got, static_cast<off_t>(at + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  slot.window.resize(got);
  slot.windowAt = at;
  return got >= n ? slot.window.data() : nullptr;
}

// The record at offset at: its body (type, identifier and what it holds) in [body, end). False
// when it cannot be read.
bool Record(Slot& slot, uint64_t at, const char*& body, const char*& end) {
  const char* size = Bytes(slot, at, sizeof(uint32_t));
  if (size == nullptr) return false;
  const auto length = Take<uint32_t>(size);
  if (length < 3 || length > kMaxRecord) return false;
  body = Bytes(slot, at + sizeof(uint32_t), length);
  end = body == nullptr ? nullptr : body + length;
  return body != nullptr;
}

// The type and identifier of a record's body, which at then leaves.
std::string_view RecordId(const char*& at, const char* end, int& type) {
  type = Take<uint8_t>(at);
  const auto length = Take<uint16_t>(at);
  if (end - at < length) return {};
  std::string_view id(at, length);
  at += length;
  return id;
}

// Every record of a file without notes enters the index.
bool IndexRecords(Slot& slot) {
  slot.index.clear();
  for (uint64_t at = 0;;) {
    const char* head = Bytes(slot, at, 1);
    if (head == nullptr) return slot.window.empty();  // the end, or a file cut short
    const char* body = nullptr;
    const char* end = nullptr;
    if (at > kOffsetMask || !Record(slot, at, body, end)) return false;
    const char* after = body;
    int type = 0;
    slot.index.push_back(IdHash(RecordId(after, end, type)) | at);
    at += sizeof(uint32_t) + static_cast<uint64_t>(end - body);
  }
}

// The record of that type and identifier, the last one written of it, past its identifier: 0, 1
// when the file holds none, -1 when one cannot be read.
int Find(EaTempHandle temp, int type, std::string_view id, const char*& at, const char*& end) {
  if (temp < 1 || static_cast<std::size_t>(temp) > g.slots.size()) return 1;
  Slot& slot = g.slots[static_cast<std::size_t>(temp) - 1];
  const uint64_t hash = IdHash(id);
  const auto first = std::lower_bound(slot.index.begin(), slot.index.end(), hash);
  const auto last = std::upper_bound(first, slot.index.end(), hash | kOffsetMask);
  for (auto it = last; it != first;) {
    --it;
    if (!Record(slot, *it & kOffsetMask, at, end)) return -1;
    int found = 0;
    if (RecordId(at, end, found) == id && found == type) return 0;
  }
  return 1;
}

int NotHeld(EaTempHandle temp, std::string_view type, std::string_view id) {
  std::string name = std::to_string(temp);
  name += type;
  name += id;
  SesReportError(-820, {name});
  return kSesReported;
}

// Find, for a block the output stage must have: one the file does not hold is "ER" 820.
int FindHeld(EaTempHandle temp, int type, std::string_view typeName, std::string_view reference,
             const char*& at, const char*& end) {
  const std::string_view id = EaKeyField(reference, 4);
  const int found = Find(temp, type, id, at, end);
  return found == 1 ? NotHeld(temp, typeName, id) : found;
}

// The lost-digit report of a point read: "ER" 330 with the reference and the three integers, or
// with the note flag one "NT" kind per run.
void TellLost(std::string_view reference, int kind, const FedPoint& point) {
  if (SesArgs().noteFlag == 0) {
    SesLogError("ER", 330,
                {std::string(reference), std::to_string(point.x), std::to_string(point.y),
                 std::to_string(point.z)});
  } else if (!g.noted[kind]) {
    g.noted[kind] = true;
    SesLogError("NT", kind);
  }
}

bool Scale(std::string_view cValue, FedPoint& point, int& dimension, bool& lost) {
  const ParGeneral& general = ParTheModel().general;
  return EaScaleCoordinates(general.xyFactor, general.zFactor, cValue, point.x, point.y, point.z,
                            dimension, lost) == 0;
}

void PutPoint(std::string& out, const FedPoint& point, bool lost) {
  Put<uint8_t>(out, static_cast<uint8_t>((lost ? kLost : 0) | (point.z != kEaNoZ ? kHasZ : 0)));
  Put(out, point.x);
  Put(out, point.y);
  if (point.z != kEaNoZ) Put(out, point.z);
}

// The points of the COR fields; false when one cannot be read or scaled (the arc ends there).
bool ArcPoints(std::string& out, const MtflBlock* block, uint32_t& points) {
  unsigned long count = 0;
  if (MtflBlockFieldCount(block, &count) != 1) return false;
  for (unsigned long i = 1; i <= count; ++i) {
    MtflField field{};
    const char* name = nullptr;
    std::size_t length = 0;
    const char* value = nullptr;
    if (MtflBlockField(i, block, &field) != 1 || MtflFieldName(&field, &name) != 1 ||
        MtflFieldValue(&field, &length, &value) != 1)
      return false;
    if (name == nullptr || std::strcmp(name, "COR") != 0) continue;
    FedPoint point;
    int dimension = 0;
    bool lost = false;
    if (!Scale(std::string_view(value != nullptr ? value : "", value != nullptr ? length : 0),
               point, dimension, lost))
      return false;
    PutPoint(out, point, lost);
    ++points;
  }
  return points > 0;
}

void PutArc(std::string& out, const MtflBlock* block) {
  const std::size_t head = out.size();
  Put<uint8_t>(out, 0);
  Put<uint32_t>(out, 0);
  uint32_t points = 0;
  out[head] = ArcPoints(out, block, points) ? 0 : 1;
  std::memcpy(out.data() + head + 1, &points, sizeof points);
}

void PutNode(std::string& out, const MtflBlock* block) {
  std::string name, value;
  std::size_t length = 0;
  char format = 0;
  int charset = 0;
  FedPoint point;
  int dimension = 0;
  bool lost = false;
  const bool read = EaGetField(block, 3, &name, &value, &length, &format, &charset) == 0 &&
                    Scale(value, point, dimension, lost);
  Put<uint8_t>(out, read ? 0 : 1);
  Put<uint8_t>(out, lost ? kLost : 0);
  Put<uint8_t>(out, static_cast<uint8_t>(dimension));
  Put(out, point.x);
  Put(out, point.y);
  Put(out, point.z);
}

void PutPlacement(std::string& out, const MtflBlock* block) {
  unsigned long count = 0;
  if (MtflBlockFieldCount(block, &count) != 1) count = 0;
  const std::size_t countAt = out.size();
  Put<uint8_t>(out, 0);
  uint8_t values = 0;
  for (unsigned long i = 5; i <= count && values < kEaPlacementFields; ++i, ++values) {
    MtflField field{};
    std::size_t length = 0;
    const char* value = nullptr;
    if (MtflBlockField(i, block, &field) != 1 || MtflFieldValue(&field, &length, &value) != 1 ||
        length > kMaxRecord)
      break;
    Put<uint32_t>(out, static_cast<uint32_t>(value != nullptr ? length : 0));
    if (value != nullptr) out.append(value, length);
  }
  out[countAt] = static_cast<char>(values);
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

}  // namespace

void EaTempClear() {
  EaTempCloseAll();
  for (bool& noted : g.noted) noted = false;
}

int EaTempCloseAll() {
  int result = 0;
  for (Slot& slot : g.slots)
    if (slot.fd >= 0 && close(slot.fd) != 0) result = -1;
  g.slots.clear();
  return result;
}

int EaTempFile(std::string_view reference, std::string& file, EaTempHandle& temp) {
  file.clear();
  temp = 0;
  const EaVecFile* vec = nullptr;
  // The VEC reference must end where a field of the reference ends: "L;V1" is not "L;V10".
  for (const EaVecFile& v : EaTheState().vecFiles) {
    if (reference.size() > v.reference.size() && reference.starts_with(v.reference) &&
        reference[v.reference.size()] == ';')
      vec = &v;
  }
  if (vec == nullptr) return -1;
  const std::string_view type = EaKeyField(reference, 3);
  std::string extension = ".";
  extension += type;
  file = EaTempFileName(vec->fileName, extension.c_str());
  for (std::size_t i = 0; i < g.slots.size(); ++i) {
    if (g.slots[i].name == file) {
      temp = static_cast<EaTempHandle>(i + 1);
      return 0;
    }
  }
  if (g.slots.size() >= kMaxSlots) return -1;
  Slot slot;
  slot.name = file;
  slot.ours = Ours(type);
  slot.fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (slot.fd < 0) return -1;
  // A file of another kind holds none of the records asked for.
  if (slot.ours) {
    auto given = g.written.find(file);
    if (given != g.written.end() && given->second.whole) {
      slot.index.assign(given->second.index.begin(), given->second.index.end());
      g.written.erase(given);
    } else if (!IndexRecords(slot)) {
      close(slot.fd);
      return -1;
    }
  }
  // Records of one hash stay in file order, their offsets rising.
  std::sort(slot.index.begin(), slot.index.end());
  slot.index.shrink_to_fit();
  g.slots.push_back(std::move(slot));
  temp = static_cast<EaTempHandle>(g.slots.size());
  return 0;
}

void EaTempForgetWritten() { g.written = {}; }

void EaTempTrimWritten() {
  for (auto& [file, notes] : g.written) notes.index.shrink_to_fit();
}

EaTempWriter::~EaTempWriter() {
  if (fd_ >= 0) close(fd_);
}

void EaTempWriter::Start(int fd, const std::string& name) {
  fd_ = fd;
  name_ = name;
  notes_ = &g.written[name];
  *notes_ = {};
  buffer_.clear();
  written_ = 0;
}

int EaTempWriter::Add(const MtflBlock* block) {
  int type = 0;
  const char* id = nullptr;
  if (MtflBlockType(block, &type) != 1 || MtflBlockId(block, &id) != 1 || id == nullptr) return -1;
  const std::size_t idLength = std::strlen(id);
  if (idLength > UINT16_MAX || type < 0 || type > UINT8_MAX) return -1;
  const uint64_t offset = written_ + buffer_.size();
  const std::size_t start = buffer_.size();
  Put<uint32_t>(buffer_, 0);
  Put<uint8_t>(buffer_, static_cast<uint8_t>(type));
  Put<uint16_t>(buffer_, static_cast<uint16_t>(idLength));
  buffer_.append(id, idLength);
  if (type == EdiBlockPAR) {
    PutArc(buffer_, block);
  } else if (type == EdiBlockPNO) {
    PutNode(buffer_, block);
  } else {
    PutPlacement(buffer_, block);
  }
  const std::size_t length = buffer_.size() - start - sizeof(uint32_t);
  if (length > kMaxRecord) {
    buffer_.resize(start);
    return -1;
  }
  const auto size = static_cast<uint32_t>(length);
  std::memcpy(buffer_.data() + start, &size, sizeof size);
  if (offset > kOffsetMask) {
    *notes_ = {{}, false};
  } else if (notes_->whole) {
    notes_->index.push_back(IdHash(std::string_view(id, idLength)) | offset);
  }
  return buffer_.size() >= kWriteBatch ? Flush() : 0;
}

int EaTempWriter::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t w = write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return -1;
    done += static_cast<std::size_t>(w);
  }
  written_ += buffer_.size();
  buffer_.clear();
  if (buffer_.capacity() > 2 * kWriteBatch) buffer_.shrink_to_fit();
  return 0;
}

int EaTempWriter::Close() {
  if (fd_ < 0) return 0;
  int result = Flush();
  if (close(fd_) != 0 && result == 0) result = -2;
  fd_ = -1;
  buffer_ = {};
  return result;
}

int EaTempFindArc(EaTempHandle temp, std::string_view reference, GeomArc& arc) {
  const char* at = nullptr;
  const char* end = nullptr;
  if (int found = Find(temp, EdiBlockPAR, EaKeyField(reference, 4), at, end); found != 0)
    return found;
  if (end - at < 5) return -1;
  const auto status = Take<uint8_t>(at);
  const auto count = Take<uint32_t>(at);
  std::vector<FedPoint> points;
  points.reserve(std::min<std::size_t>(count, static_cast<std::size_t>(end - at) / 9));
  for (uint32_t i = 0; i < count; ++i) {
    if (end - at < 9) return -1;
    const auto flags = Take<uint8_t>(at);
    FedPoint point;
    point.x = Take<int32_t>(at);
    point.y = Take<int32_t>(at);
    point.z = kEaNoZ;
    if ((flags & kHasZ) != 0) {
      if (end - at < 4) return -1;
      point.z = Take<int32_t>(at);
    }
    if ((flags & kLost) != 0) TellLost(reference, kEaArcPoint, point);
    points.push_back(point);
  }
  if (status != 0 || points.empty()) return 2;
  arc = GeomArc{};
  arc.name = std::string(reference);
  arc.start = points.front();
  arc.end = points.back();
  if (points.size() > 2) arc.points.assign(points.begin() + 1, points.end() - 1);
  return 0;
}

int EaTempReadNode(EaTempHandle temp, std::string_view reference, int kind, FedPoint& node,
                   int& dimension) {
  const char* at = nullptr;
  const char* end = nullptr;
  if (const int found = FindHeld(temp, EdiBlockPNO, "PNO", reference, at, end); found != 0)
    return found;
  if (end - at < 15) return -1;
  const auto status = Take<uint8_t>(at);
  const auto flags = Take<uint8_t>(at);
  const auto taken = Take<uint8_t>(at);
  FedPoint point;
  point.x = Take<int32_t>(at);
  point.y = Take<int32_t>(at);
  point.z = Take<int32_t>(at);
  if (status != 0) return 2;
  dimension = taken;
  node = point;
  if ((flags & kLost) != 0) TellLost(reference, kind, point);
  return 0;
}

int EaTempReadPlacement(EaTempHandle temp, std::string_view reference,
                        std::vector<std::string>& values) {
  const char* at = nullptr;
  const char* end = nullptr;
  if (const int found = FindHeld(temp, EdiBlockFEA, "FEA", reference, at, end); found != 0)
    return found;
  if (end - at < 1) return -1;
  const auto count = Take<uint8_t>(at);
  values.clear();
  for (uint8_t i = 0; i < count; ++i) {
    if (end - at < 4) return -1;
    const auto length = Take<uint32_t>(at);
    if (static_cast<std::size_t>(end - at) < length) return -1;
    values.emplace_back(at, length);
    at += length;
  }
  return 0;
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
  if (lost) TellLost(reference, kind, point);
  return 0;
}
