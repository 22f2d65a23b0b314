// Splitting of the VEC files. Each VEC file is read once; a block is recognised by its schema
// pointer (its first field) in the tables of the description stages and then written to one of
// the temporary files, entered into the work base, or dropped. The temporary files are
// created exclusively and registered at once, so that the end of the run removes exactly the
// files this run made, even when the stage fails half-way.
#include "translator/easplit.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <new>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "edigeo/edigeo.h"
#include "objbase/db.h"
#include "session/session.h"
#include "translator/eafile.h"
#include "translator/eareader.h"
#include "translator/eastate.h"
#include "translator/eatemp.h"
#include "translator/earepeat.h"
#include "translator/eawork.h"

namespace {

enum Temp : int { TempPar, TempPno, TempLnk, TempEcr, kTempCount };
constexpr const char* kTempExtensions[kTempCount] = {".PAR", ".PNO", ".LNK", ".ECR"};

// The structure code of VEC files that are not translated.
constexpr int kUnsplitStructure = 4;

// The arcs of the lot, so that a node's link to an arc the lot never defines is found: a 64-bit
// hash of each arc's reference in an open-addressed set at most three quarters full (11 to 21
// bytes an arc), and the links whose arc is not defined yet when they are read, checked once every
// block is read. Two references of one hash would let a missing arc pass as defined: about one
// chance in 10^8 on a lot of 10^6 arcs.
class LotArcs {
 public:
  void Clear() { *this = LotArcs{}; }
  void Define(const std::string& vecReference, const std::string& id) {
    if (4 * (count_ + 1) > 3 * slots_.size()) Grow();
    if (Place(slots_, Hash(vecReference + ";PAR;" + id))) ++count_;
  }
  // A link names an arc: most often one defined already, else checked at the end.
  void Cite(std::string arc, std::string link) {
    if (!Contains(Hash(arc))) cited_.emplace_back(std::move(arc), std::move(link));
  }
  // The (arc, link) pairs whose arc the lot does not define, in the order cited.
  std::vector<std::pair<std::string, std::string>> Missing() {
    std::vector<std::pair<std::string, std::string>> missing;
    for (auto& cited : cited_)
      if (!Contains(Hash(cited.first))) missing.push_back(std::move(cited));
    cited_.clear();
    return missing;
  }

 private:
  static uint64_t Hash(std::string_view reference) {
    const uint64_t hash = std::hash<std::string_view>{}(reference);
    return hash == 0 ? 1 : hash;  // 0 marks a free slot
  }
  bool Contains(uint64_t hash) const {
    if (slots_.empty()) return false;
    for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == hash) return true;
      if (slots_[i] == 0) return false;
    }
  }
  static bool Place(std::vector<uint64_t>& slots, uint64_t hash) {
    for (std::size_t i = hash & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1)) {
      if (slots[i] == hash) return false;
      if (slots[i] == 0) {
        slots[i] = hash;
        return true;
      }
    }
  }
  void Grow() {
    std::vector<uint64_t> old(slots_.empty() ? 1024 : 2 * slots_.size(), 0);
    old.swap(slots_);
    for (uint64_t hash : old)
      if (hash != 0) Place(slots_, hash);
  }

  std::vector<uint64_t> slots_;
  std::size_t count_ = 0;
  std::vector<std::pair<std::string, std::string>> cited_;
};

struct SplitState {
  EaSplitCounts counts;
  LotArcs arcs;
  std::vector<std::string> textAttrs;  // EaTextAttrTable
  // Objects of the lot whose type the model does not map: reference to type name. Their labels
  // are left out, not taken for objects that were never defined.
  std::unordered_map<std::string, std::string> unmapped;
  // Text placements of attributes the model does not map: reference to attribute. Their objects
  // go on without them.
  std::unordered_map<std::string, std::string> placementsLeftOut;
  bool releaseRegistered = false;
} g;

void ReleaseTextAttrs() {
  g.arcs.Clear();
  g.textAttrs = {};
  g.unmapped = {};
  g.placementsLeftOut = {};
}

int Report(SesErrorCode code, const std::vector<SesText>& texts = {}) {
  SesReportError(code, texts);
  return kSesReported;
}

// One VEC file being split and its block in hand.
struct Split {
  explicit Split(const EaVecFile& file) : vec(file) {}
  const EaVecFile& vec;
  MtflHandle file = 0;
  MtflHandle links = 0;           // ".LNK": a metafile, read through by the relation stage
  EaTempWriter kept[kTempCount];  // the others, whose blocks the output stage finds by name
  std::string tempNames[kTempCount];
  MtflBlock block{};
  bool holding = false;
  int type = 0;
  std::string id;
  unsigned long fieldCount = 0;
  unsigned long number = 0;  // of the block in hand in the file, from 1
  int foreign = 0;           // blocks naming another lot
  EaRepeats repeats;
  EaAttributes attributes;  // of the FEA block in hand

  const char* TypeName() const { return EdiBlockTypeName(type); }
  // -505 [file, block identifier, block type] for a field of the block in hand.
  int Unreadable() const { return Report(-505, {vec.fileName, id, TypeName()}); }
  int Incorrect() const { return Report(-600, {vec.fileName, id, TypeName()}); }
};

int Field(const Split& s, unsigned long i, std::string& name, std::string& value) {
  std::size_t length = 0;
  char format = 0;
  int charset = 0;
  return EaGetField(&s.block, i, &name, &value, &length, &format, &charset) == 0 ? 0
                                                                                 : s.Unreadable();
}

int Field(const Split& s, unsigned long i, std::string& value) {
  std::string name;
  return Field(s, i, name, value);
}

// A count field: a decimal number; anything else is an incorrect block.
int CountField(const Split& s, unsigned long i, long& count) {
  std::string value;
  if (int r = Field(s, i, value); r != 0) return r;
  const char* end = value.data() + value.size();
  auto [at, error] = std::from_chars(value.data(), end, count);
  if (error != std::errc() || at != end || count < 0) return s.Incorrect();
  return 0;
}

// Whether field i of the block in hand is named name; an unreadable field is not.
bool Named(const Split& s, unsigned long i, const char* name) {
  MtflField field{};
  const char* fieldName = nullptr;
  return i <= s.fieldCount && MtflBlockField(i, &s.block, &field) == 1 &&
         MtflFieldName(&field, &fieldName) == 1 && fieldName != nullptr &&
         std::strcmp(fieldName, name) == 0;
}

// A block's counts and the items they count, wherever the block places them.
constexpr std::pair<const char*, const char*> kCounted[] = {
    {"PTC", "COR"}, {"FTC", "FTP"}, {"ATC", "ATP"}, {"QAC", "QAP"}};

// The items are those that follow a count, never the count itself: a count that differs from
// them, or that is no number, is noted once for its block, whatever the block's type.
void CheckCounts(const Split& s) {
  long announced[std::size(kCounted)] = {};
  bool present[std::size(kCounted)] = {};
  long found[std::size(kCounted)] = {};
  for (unsigned long i = 1; i <= s.fieldCount; ++i) {
    MtflField field{};
    const char* name = nullptr;
    if (MtflBlockField(i, &s.block, &field) != 1 || MtflFieldName(&field, &name) != 1 ||
        name == nullptr)
      continue;
    // Names are three letters: one look at each ends the test for most fields (an arc's COR).
    for (std::size_t k = 0; k < std::size(kCounted); ++k) {
      if (std::memcmp(name, kCounted[k].second, 4) == 0) ++found[k];
      if (std::memcmp(name, kCounted[k].first, 4) != 0 || present[k]) continue;
      std::size_t length = 0;
      const char* value = nullptr;
      if (MtflFieldValue(&field, &length, &value) != 1 || value == nullptr) continue;
      present[k] = true;
      const char* end = value + length;
      auto [at, error] = std::from_chars(value, end, announced[k]);
      if (error != std::errc() || at != end) announced[k] = -1;
    }
  }
  for (std::size_t k = 0; k < std::size(kCounted); ++k)
    if (present[k] && announced[k] >= 0 && announced[k] != found[k])
      EaNoteCount(s.vec.fileName, s.id, s.TypeName(), kCounted[k].first, announced[k], found[k]);
}

// The members of a link block: the FTP fields from field 3 on, as many as follow the count in
// field 2. A member's sense is the "SNS" field that follows it; a member without one has none.
int Members(const Split& s, std::vector<EaMember>& members) {
  long count = 0;
  if (int r = CountField(s, 2, count); r != 0) return r;
  members.clear();
  unsigned long i = 3;
  while (Named(s, i, "FTP")) {
    EaMember m;
    if (int r = Field(s, i++, m.reference); r != 0) return r;
    if (Named(s, i, "SNS")) {
      if (int r = Field(s, i++, m.sense); r != 0) return r;
    }
    members.push_back(std::move(m));
  }
  return members.empty() ? s.Incorrect() : 0;
}

// The attribute pairs of an FEA block: the (ATP, ATV) pairs from field 6 on, as many as follow
// the count in field 5. The pairs are read into those of the last block, whose room they reuse:
// the split reads a dozen of them for every text placement.
int Attributes(Split& s) {
  long count = 0;
  if (int r = CountField(s, 5, count); r != 0) return r;
  EaAttributes& attributes = s.attributes;
  std::size_t n = 0;
  for (unsigned long i = 6; Named(s, i, "ATP"); i += 2, ++n) {
    if (n == attributes.size()) attributes.emplace_back();
    if (int r = Field(s, i, attributes[n].first); r != 0) return r;
    if (int r = Field(s, i + 1, attributes[n].second); r != 0) return r;
  }
  attributes.resize(n);
  return 0;
}

// The FTC count of a link that is only copied must be a number, with members after it.
int CheckLinkCount(const Split& s) {
  std::vector<EaMember> members;
  return Members(s, members);
}

int Write(Split& s, Temp temp) {
  const bool written =
      temp == TempLnk ? MtflWriteBlock(s.links, &s.block) == 1 : s.kept[temp].Add(&s.block) == 0;
  if (!written) return Report(-508, {s.tempNames[temp], s.id, s.TypeName()});
  ++g.counts.blocksWritten;
  if (temp == TempPar || temp == TempPno) ++g.counts.numbered;
  return 0;
}

// Why the lot's own schema does not allow a value of an object of type scdKey: "ER" 376 for an
// attribute it does not define, 377 for one it does not give the type, 378 for a text longer
// than the attribute's length; 0 when it allows it. A schema that defines no attribute, or gives
// a type no list of them, says nothing of its values.
int SchemaRefusal(const std::string& scdKey, const std::string& attribute,
                  const std::string& value) {
  const EaState& state = EaTheState();
  if (state.scdAttLengths.empty()) return 0;
  const auto length = state.scdAttLengths.find(attribute);
  if (length == state.scdAttLengths.end()) return -376;
  const auto allowed = state.scdObjectAttributes.find(scdKey);
  if (allowed != state.scdObjectAttributes.end() && allowed->second.count(attribute) == 0)
    return -377;
  if (length->second >= 0 && static_cast<long>(value.size()) > length->second) return -378;
  return 0;
}

// Only the values of mapped attributes and of the symbol orientation are kept, and no empty one;
// a value the lot's own schema does not allow its object is reported and left out.
int EnterObject(Split& s, const std::string& scdKey) {
  EaAttributes kept;
  if (int r = Attributes(s); r != 0) return r;
  EaAttributes& all = s.attributes;
  EaState& state = EaTheState();
  const std::string& oriSymb = state.keys.oriSymb;
  const std::string name = s.vec.reference + ";FEA;" + s.id;
  for (auto& attribute : all) {
    const int refused = SchemaRefusal(scdKey, attribute.first, attribute.second);
    if (refused != 0) {
      const std::string limit =
          refused == -378 ? std::to_string(state.scdAttLengths.at(attribute.first)) : scdKey;
      std::vector<SesText> texts = {name, attribute.first, attribute.second};
      if (refused != -376) texts.push_back(limit);
      SesReportError(refused, texts);
      ++state.omittedValues;
      continue;
    }
    const bool mapped =
        EaScdFind(attribute.first) != nullptr || (!oriSymb.empty() && attribute.first == oriSymb);
    if (mapped && !attribute.second.empty()) kept.push_back(std::move(attribute));
  }
  if (int r = EaEnterObject(scdKey, name, kept); r != 0) return r;
  ++g.counts.objectsEntered;
  ++g.counts.numbered;
  return 0;
}

// A text placement is kept only when the attribute it shows is one the output knows.
int TextPlacement(Split& s) {
  if (int r = Attributes(s); r != 0) return r;
  const EaAttributes& attributes = s.attributes;
  const std::string& atr = EaTheState().keys.atr;
  for (const auto& [key, value] : attributes) {
    if (atr.empty() || key != atr) continue;
    if (EaScdFind(value) == nullptr) {
      g.placementsLeftOut.insert_or_assign(s.vec.reference + ";FEA;" + s.id,
                                           std::string(EaKeyField(value, 4)));
      return 0;
    }
    auto at = std::lower_bound(g.textAttrs.begin(), g.textAttrs.end(), value);
    if (at == g.textAttrs.end() || *at != value) g.textAttrs.insert(at, value);
  }
  return Write(s, TempEcr);
}

int Construction(const Split& s, EaWorkClass workClass) {
  std::vector<EaMember> members;
  if (int r = Members(s, members); r != 0) return r;
  return EaEnterConstruction(members, workClass);
}

int ModelLink(Split& s, const EaScdEntry& entry) {
  const std::string_view relation = EaKeyField(entry.key, 3);
  if (relation == "ASS") {
    if (int r = CheckLinkCount(s); r != 0) return r;
    if (int r = Write(s, TempLnk); r != 0) return r;
    ++g.counts.semanticLinks;
    return 0;
  }
  if (relation != "REL") return s.Incorrect();
  std::vector<EaMember> members;
  if (entry.kind == "ICO") {
    if (int r = Members(s, members); r != 0) return r;
    if (int r = EaEnterComposition(members); r != 0) return r;
    return Write(s, TempLnk);
  }
  if (entry.kind == "IDB" || entry.kind == "IDR") return Construction(s, EaClassObject);
  if (entry.kind == "LPO" || entry.kind == "RPO") {
    if (int r = Members(s, members); r != 0) return r;
    return EaEnterFaceSides(members, entry.kind == "RPO" ? EaLinkRightFace : EaLinkLeftFace);
  }
  return 0;
}

int ModelBlock(Split& s, const EaScdEntry& entry) {
  switch (s.type) {
    case EdiBlockPAR: return Write(s, TempPar);
    case EdiBlockPNO: return Write(s, TempPno);
    case EdiBlockPFE: return 0;
    case EdiBlockFEA: return EnterObject(s, entry.key);
    case EdiBlockLNK: return ModelLink(s, entry);
    default: return s.Incorrect();
  }
}

// Nodes and placements of texts; the "IDB" links of text placements are known by their key.
int TextBlock(Split& s, bool textObjectKey) {
  switch (s.type) {
    case EdiBlockPNO: return Write(s, TempPno);
    case EdiBlockFEA: return TextPlacement(s);
    case EdiBlockLNK:
      if (textObjectKey) return Construction(s, EaClassText);
      break;
    default: break;
  }
  return s.Incorrect();
}

int TextRelation(Split& s, const EaTextLink& link) {
  if (s.type != EdiBlockLNK) return TextBlock(s, false);
  std::vector<EaMember> members;
  if (int r = Members(s, members); r != 0) return r;
  return EaEnterTextRelation(members, link.positions);
}

// A block that no table knows: one of another lot is counted, an object of a type the model
// leaves out is remembered (its labels are then told apart from undefined objects).
void Unknown(Split& s, const std::string& key) {
  if (EaKeyField(key, 1) != EaKeyField(s.vec.reference, 1)) {
    ++s.foreign;
    return;
  }
  if (s.type != EdiBlockFEA || EaKeyField(key, 3) != "OBJ") return;
  const std::string object = s.vec.reference + ";FEA;" + s.id;
  EaState& state = EaTheState();
  if (!state.scdObjectTypes.contains(key)) {
    // Not a type left out but one the lot's schema never defines: said as such, once.
    SesReportError(-373, {object, key});
    ++state.omittedObjects;
    state.objectsOfNoType.insert(object);
    return;
  }
  g.unmapped.insert_or_assign(object, std::string(EaKeyField(key, 4)));
}

// A link between an arc and its nodes is not translated; the arc it names is checked once the
// whole lot is read.
int NodeLink(const Split& s) {
  for (unsigned long i = 3; Named(s, i, "FTP") || Named(s, i, "SNS"); ++i) {
    if (!Named(s, i, "FTP")) continue;
    std::string reference;
    if (int r = Field(s, i, reference); r != 0) return r;
    if (EaKeyField(reference, 3) == "PAR")
      g.arcs.Cite(std::move(reference), s.vec.reference + ";LNK;" + s.id);
  }
  return 0;
}

int SplitBlock(Split& s) {
  std::string key;
  if (int r = Field(s, 1, key); r != 0) return r;
  CheckCounts(s);
  if (s.type == EdiBlockPAR) g.arcs.Define(s.vec.reference, s.id);
  if (const EaScdEntry* entry = EaScdFind(key)) return ModelBlock(s, *entry);
  if (EaTextObjectFind(key)) return TextBlock(s, true);
  if (const EaTextLink* link = EaTextLinkFind(key)) return TextRelation(s, *link);
  if (s.type == EdiBlockLNK && EaTheState().nodeLinkKeys.contains(key)) return NodeLink(s);
  Unknown(s, key);
  return 0;
}

// Arcs named by a node's link that the lot does not define: only the link depends on them; it
// is left out, reported with the arc, and counted.
void CheckNodeArcs(std::string_view lot) {
  for (const auto& [arc, link] : g.arcs.Missing()) {
    if (EaKeyField(arc, 1) != lot) {
      SesReportError(-371, {arc});
      ++EaTheState().foreignBlocks;
    } else {
      SesReportError(-375, {link, arc});
      ++EaTheState().omittedRelations;
    }
  }
}

int CreateTemp(Split& s, Temp temp, int charset) {
  const std::string& name = s.tempNames[temp] =
      EaTempFileName(s.vec.fileName, kTempExtensions[temp]);
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return Report(-390, {name, SesSystemReason(errno)});
  SesAddTempFile(name);
  if (temp != TempLnk) {
    s.kept[temp].Start(fd, name);
    return 0;
  }
  if (close(fd) != 0) return Report(-507, {name});
  if (EaFileOpen(name, kEaOpenWrite, &s.links, &charset) != 0) return Report(-507, {name});
  // Read only once the split is over: its blocks need not reach the kernel one by one.
  MtflBatchWrites(s.links);
  return 0;
}

// A block that repeats the type and identifier of another block of its file is read once when
// all of them say the same; when they do not, none of them is read: nothing tells which one the
// producer meant.
int ReadBlocks(Split& s) {
  if (int r = s.repeats.Survey(s.file, s.vec.fileName); r != 0) return r;
  while (MtflAtEnd(s.file) == 0) {
    if (EaNextBlock(s.file, &s.block, &s.type, &s.id, &s.fieldCount) != 0)
      return EaReportReadFailure(s.vec.fileName);
    s.holding = true;
    ++s.number;
    ++g.counts.blocksRead;
    std::uint64_t count = 0;
    const EaRepeat repeat = s.repeats.At(s.block.position, &count);
    if (repeat == EaRepeat::kSame) {
      SesLogError("NT", 54, {s.vec.fileName, s.id, s.TypeName(), std::to_string(s.number)});
    } else if (repeat == EaRepeat::kOther) {
      SesReportError(-451, {s.vec.fileName, s.id, s.TypeName(), std::to_string(s.number),
                            std::to_string(count)});
      ++EaTheState().repeatedBlocks;
      if (s.type == EdiBlockFEA)
        EaTheState().objectsOfNoType.insert(s.vec.reference + ";FEA;" + s.id);
    } else if (int r = SplitBlock(s); r != 0) {
      return r;
    }
    s.holding = false;
    if (MtflBlockDestroy(&s.block) != 1) return Report(-503, {s.vec.fileName, s.id, s.TypeName()});
  }
  return AeScratchFailed() ? kSesReported : 0;
}

// Every file that was opened is closed, whatever happened before; a close that fails is
// reported and fails the file.
int CloseAll(Split& s, int result) {
  if (s.holding) MtflBlockDestroy(&s.block);
  for (int t = 0; t < kTempCount; ++t)
    if (s.kept[t].Open() && s.kept[t].Close() != 0) result = Report(-504, {s.tempNames[t]});
  if (s.links != 0 && EaFileClose(s.links) != 0) result = Report(-504, {s.tempNames[TempLnk]});
  if (s.file != 0 && EaFileClose(s.file) != 0) result = Report(-504, {s.vec.fileName});
  return result;
}

int SplitFile(const EaVecFile& vec) {
  Split s(vec);
  int charset = 0;
  if (EaFileOpen(vec.fileName, kEaOpenRead, &s.file, &charset) != 0) {
    s.file = 0;
    return EaReportOpenFailure(vec.fileName);
  }
  int result = 0;
  try {
    for (int t = 0; t < kTempCount && result == 0; ++t)
      result = CreateTemp(s, static_cast<Temp>(t), charset);
    if (result == 0) result = ReadBlocks(s);
  } catch (const std::bad_alloc&) {
    result = Report(kSesNoMemory);
  }
  if (result == 0 && s.foreign > 0) {
    SesReportError(-368, {vec.fileName, std::to_string(s.foreign)});
    EaTheState().foreignBlocks += s.foreign;
  }
  return CloseAll(s, result);
}

// The labels of an object: its text relations.
int Labels(int object, const std::string& name, int& count) {
  std::vector<int> related, kinds;
  if (EaAllRelations(object, related, kinds) != 0) return Report(-804, {name});
  count = static_cast<int>(std::count(kinds.begin(), kinds.end(), EaLinkText));
  return 0;
}

// Objects named by a link or a composition but never defined are still placeholders. Those of a
// type the model leaves out are not faults: their labels are left out, counted by type. Those of
// another lot, or missing from this one, are reported and counted; what depends on them (the
// link, the labels) is left out and the run goes on.
int CheckPlaceholders() {
  int result = 0;
  std::map<std::string, int> labelsLeftOut;
  const auto& vecFiles = EaTheState().vecFiles;
  const std::string_view lot =
      vecFiles.empty() ? std::string_view{} : EaKeyField(vecFiles.front().reference, 1);
  CheckNodeArcs(lot);
  for (int index = 1;; ++index) {
    int object = 0;
    if (DbClassNthObject(EaClassPlaceholder, index, &object) != 0) return Report(-815);
    if (object == 0) break;
    const std::string number = "No " + std::to_string(object);
    char buffer[81] = {};
    if (DbGetName(object, buffer) != 0) return Report(-807, {number});
    std::string reference = buffer;
    if (reference.starts_with(kEaTmpPrefix)) reference.erase(0, kEaTmpPrefix.size());
    if (EaTheState().objectsOfNoType.contains(reference)) continue;  // told by the split
    auto type = g.unmapped.find(reference);
    if (type == g.unmapped.end()) {
      if (EaKeyField(reference, 1) != lot) {
        SesReportError(-371, {reference});
        ++EaTheState().foreignBlocks;
      } else {
        SesReportError(-817, {reference, number});
        ++EaTheState().omittedObjects;
      }
      continue;
    }
    int labels = 0;
    if (Labels(object, reference, labels) != 0) return kSesReported;
    if (labels > 0) labelsLeftOut[type->second] += labels;
  }
  for (const auto& [type, count] : labelsLeftOut)
    SesLogError("NT", 4, {std::to_string(count), type});
  return result;
}

}  // namespace

std::string EaTempFileName(const std::string& vecFile, const char* extension) {
  return vecFile.substr(0, vecFile.find('.')) + extension;
}

const EaSplitCounts& EaSplitCounters() { return g.counts; }

const std::vector<std::string>& EaTextAttrTable() { return g.textAttrs; }

const std::string* EaPlacementLeftOut(const std::string& name) {
  auto found = g.placementsLeftOut.find(name);
  return found == g.placementsLeftOut.end() ? nullptr : &found->second;
}

int EaSplitVec() {
  if (!g.releaseRegistered) {
    SesAddTableRelease(ReleaseTextAttrs);
    g.releaseRegistered = true;
  }
  g.counts = {};
  g.arcs.Clear();
  AeScratchReset();
  EaTempForgetWritten();
  g.textAttrs.clear();
  g.unmapped.clear();
  g.placementsLeftOut.clear();
  for (const EaVecFile& vec : EaTheState().vecFiles) {
    if (vec.structureCode == kUnsplitStructure) continue;
    if (SplitFile(vec) != 0) return kSesReported;
  }
  EaEndEntries();
  const int result = CheckPlaceholders();
  g.arcs.Clear();
  EaTempTrimWritten();
  const int counts[] = {g.counts.blocksRead, g.counts.blocksWritten, g.counts.objectsEntered,
                        g.counts.semanticLinks};
  for (int i = 0; i < 4; ++i) SesLogResult("TX", 12 + i, {std::to_string(counts[i])});
  return result;
}
