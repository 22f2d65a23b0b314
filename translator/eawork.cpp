// Work base of the EDIGeO to FED direction. A new object gets its class before its name: a name
// given to an object that then cannot be classed would stay behind in the name index and make
// the next try fail. Links are made once: relations are symmetric, and a second link between the
// same two objects would give the output stage the same primitive or text twice. The links made
// are remembered in memory, so that no object's relations are ever walked to find one.
#include "translator/eawork.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "objbase/db.h"
#include "session/session.h"
#include "translator/eastate.h"

namespace {

constexpr int kClassTries = 3;
// A base holds at most 20 user words per object.
constexpr int kUserWordsMax = 20;
// The first user word holds the number of data words (EaPackAttributes), the second the schema.
constexpr int kSchemaWord = 1;
// Relations are read this many at a time.
constexpr int kRelationPage = 1024;

// A set of object pairs, open addressing in one array (pair 0 marks a free slot: objects are
// numbered from 1), at most three quarters full: 11 to 21 bytes a pair, where a node-based set
// takes about 40, and one of these is kept for every link of the run.
class PairSet {
 public:
  bool contains(uint64_t key) const {
    if (slots_.empty()) return false;
    for (std::size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == key) return true;
      if (slots_[i] == 0) return false;
    }
  }
  void insert(uint64_t key) {
    if (4 * (count_ + 1) > 3 * slots_.size()) Grow();
    if (Place(slots_, key)) ++count_;
  }

 private:
  std::size_t Home(uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 17) & (slots_.size() - 1);
  }
  bool Place(std::vector<uint64_t>& slots, uint64_t key) const {
    for (std::size_t i = Home(key);; i = (i + 1) & (slots.size() - 1)) {
      if (slots[i] == key) return false;
      if (slots[i] == 0) {
        slots[i] = key;
        return true;
      }
    }
  }
  void Grow() {
    std::vector<uint64_t> old(slots_.empty() ? 1024 : 2 * slots_.size(), 0);
    old.swap(slots_);
    for (uint64_t key : old)
      if (key != 0) Place(slots_, key);
  }

  std::vector<uint64_t> slots_;
  std::size_t count_ = 0;
};

// The objects last found or named, by name: a link names objects met a moment before (a face
// on both sides of its arcs, a node at the ends of several), and a name the base finds costs
// thousands of instructions. A fixed number of slots, each the last name of its hash; a slot
// whose name is taken away is emptied, so a name found here is the object's.
class RecentNames {
 public:
  int Find(const std::string& name) const {
    const Slot& slot = slots_[Home(name)];
    return slot.object != 0 && slot.name == name ? slot.object : 0;
  }
  void Note(const std::string& name, int object) {
    Slot& slot = slots_[Home(name)];
    slot.name = name;
    slot.object = object;
  }
  void Forget(const std::string& name) {
    Slot& slot = slots_[Home(name)];
    if (slot.name == name) slot = Slot{};
  }

 private:
  static constexpr std::size_t kSlots = 256;
  struct Slot {
    std::string name;
    int object = 0;
  };
  static std::size_t Home(const std::string& name) {
    return std::hash<std::string>{}(name) & (kSlots - 1);
  }
  std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
};

// The links made by this run, both ways, so that "already related" needs no walk over an
// object's relations, however many it has: only this run links the objects it names. And the
// schema definitions by SCD key, which every object of the VEC files names: as many as the
// SCD file has keys.
struct WorkState {
  PairSet linked;
  RecentNames recent;
  std::unordered_map<std::string, int> schemas;
  bool releaseRegistered = false;
} g;

void Forget() {
  g.linked = PairSet{};
  g.recent = RecentNames{};
  g.schemas = {};
  g.releaseRegistered = false;
}

// The run's memory goes when the session releases its tables.
void Register() {
  if (g.releaseRegistered) return;
  SesAddTableRelease(Forget);
  g.releaseRegistered = true;
}

uint64_t Pair(int a, int b) {
  if (a > b) std::swap(a, b);
  return (uint64_t{static_cast<uint32_t>(a)} << 32) | static_cast<uint32_t>(b);
}

// A console line that cannot be written is the session's disk-error condition.
void Console(std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t n = write(STDOUT_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) SesRaise(kSesDiskError);
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

int Fail(SesErrorCode code, const std::string& name) {
  SesReportError(code, {name});
  return kSesReported;
}

// object 0 when no object bears the name.
int Find(const std::string& name, int* objectOut) {
  if ((*objectOut = g.recent.Find(name)) != 0) return 0;
  if (DbFindByName(name.c_str(), objectOut) != 0) return Fail(-800, name);
  if (*objectOut != 0) g.recent.Note(name, *objectOut);
  return 0;
}

int Name(int object, const std::string& name) {
  int given = 0;
  if (DbSetName(object, name.c_str(), &given) != 0 || given != 1) return Fail(-803, name);
  g.recent.Note(name, object);
  return 0;
}

// A new object of the class named so. An object that refuses its class is left unnamed and,
// with the line on the console, a fresh one is tried; the third refusal is the failure.
int Create(const std::string& name, EaWorkClass workClass, const char* classLine, int* objectOut) {
  for (int attempt = 1;; ++attempt) {
    int object = 0;
    if (DbNewObject(&object) != 0) return Fail(-801, name);
    if (DbSetClass(object, workClass) == 0) {
      if (int r = Name(object, name); r != 0) return r;
      *objectOut = object;
      return 0;
    }
    if (attempt == kClassTries) return Fail(-802, name);
    Console(classLine);
  }
}

constexpr const char* kCreateLine = "ERREUR SUR CCATYP !!!";
constexpr const char* kDefineLine = "DISFONCTION SUR CCATYP !!!";

std::string Placeholder(const char* name) { return std::string(kEaTmpPrefix) + name; }

std::string Numbered(int object) { return "No " + std::to_string(object); }

// Links a to b with the kind unless this run related them already; the report names what the
// caller's code names.
int LinkOnce(int a, EaLinkKind kind, int b, SesErrorCode linkCode,
             const std::vector<SesText>& linkTexts) {
  Register();
  if (g.linked.contains(Pair(a, b))) return 0;
  if (DbLink(a, kind, b) != 0) {
    SesReportError(linkCode, linkTexts);
    return kSesReported;
  }
  g.linked.insert(Pair(a, b));
  return 0;
}

void PackText(const std::string& text, std::vector<int>& words) {
  words.push_back(static_cast<int>(text.size()));
  for (std::size_t i = 0; i < text.size(); i += 4) {
    char four[4] = {};
    std::memcpy(four, text.data() + i, std::min<std::size_t>(4, text.size() - i));
    words.push_back(DbTextWord(four));
  }
}

bool UnpackText(std::span<const int> words, std::size_t& at, std::string& text) {
  if (at >= words.size() || words[at] < 0) return false;
  const auto length = static_cast<std::size_t>(words[at++]);
  const std::size_t count = (length + 3) / 4;
  if (count > words.size() - at) return false;
  text.assign(length, '\0');
  for (std::size_t i = 0; i < length; i += 4) {
    char four[4];
    std::memcpy(four, &words[at + i / 4], sizeof four);
    std::memcpy(text.data() + i, four, std::min<std::size_t>(4, length - i));
  }
  at += count;
  return true;
}

}  // namespace

int EaSetSchema(int object, int schema) {
  std::array<int, kUserWordsMax> words{};
  if (DbGetAttrs(object, words.data()) != 0) return -1;
  words[kSchemaWord] = schema;
  return DbPutAttrs(object, words.data()) == 0 ? 0 : -1;
}

int EaSchemaOf(int object, int* schemaOut) {
  std::array<int, kUserWordsMax> words{};
  *schemaOut = 0;
  if (DbGetAttrs(object, words.data()) != 0) return -1;
  *schemaOut = words[kSchemaWord];
  return 0;
}

int EaAllRelations(int object, std::vector<int>& related, std::vector<int>& kinds) {
  related.clear();
  kinds.clear();
  // On the stack and left unset: the output stage asks this for every object, arc and face.
  std::array<int, kRelationPage> page, pageKinds;
  for (int first = 1;; first += kRelationPage) {
    int count = 0;
    if (DbRelatedList(object, first, kRelationPage, &count, page.data(), pageKinds.data()) != 0)
      return -1;
    count = std::clamp(count, 0, kRelationPage);
    related.insert(related.end(), page.begin(), page.begin() + count);
    kinds.insert(kinds.end(), pageKinds.begin(), pageKinds.begin() + count);
    if (count < kRelationPage) return 0;
  }
}

int EaFindOrCreate(const char* name, EaWorkClass workClass, int* objectOut) {
  const std::string wanted(name);
  if (int r = Find(wanted, objectOut); r != 0 || *objectOut != 0) return r;
  return Create(wanted, workClass, kCreateLine, objectOut);
}

int EaFindOrPlaceholder(const char* name, EaWorkClass workClass, int* objectOut) {
  if (int r = Find(name, objectOut); r != 0 || *objectOut != 0) return r;
  const std::string placeholder = Placeholder(name);
  if (int r = Find(placeholder, objectOut); r != 0 || *objectOut != 0) return r;
  return Create(placeholder, workClass, kCreateLine, objectOut);
}

int EaDefineObject(const char* name, EaWorkClass workClass, int* objectOut) {
  const std::string wanted(name);
  if (int r = Find(wanted, objectOut); r != 0 || *objectOut != 0) return r;
  const std::string placeholder = Placeholder(name);
  int object = 0;
  if (int r = Find(placeholder, &object); r != 0) return r;
  if (object == 0) return Create(wanted, workClass, kDefineLine, objectOut);
  if (DbUnsetClass(object) != 0) return Fail(-825, placeholder);
  g.recent.Forget(placeholder);
  if (DbUnsetName(object) != 0) return Fail(-826, placeholder);
  if (DbSetClass(object, workClass) != 0) return Fail(-802, wanted);
  if (int r = Name(object, wanted); r != 0) return r;
  *objectOut = object;
  return 0;
}

std::vector<int> EaPackAttributes(const EaAttributes& attributes) {
  std::vector<int> words{static_cast<int>(attributes.size())};
  for (const auto& [key, value] : attributes) {
    PackText(key, words);
    PackText(value, words);
  }
  return words;
}

bool EaUnpackAttributes(std::span<const int> words, EaAttributes& attributes) {
  attributes.clear();
  if (words.empty() || words[0] < 0) return false;
  std::size_t at = 1;
  for (int i = 0; i < words[0]; ++i) {
    std::string key, value;
    if (!UnpackText(words, at, key) || !UnpackText(words, at, value)) return false;
    attributes.emplace_back(std::move(key), std::move(value));
  }
  return true;
}

void EaEndEntries() {
  g.linked = PairSet{};
  g.recent = RecentNames{};
  g.schemas = {};
}

int EaEnterObject(const std::string& scdKey, const std::string& name,
                  const EaAttributes& attributes) {
  Register();
  int object = 0;
  auto known = g.schemas.find(scdKey);
  if (known == g.schemas.end()) {
    int schema = 0;
    if (int r = EaFindOrCreate(scdKey.c_str(), EaClassSchema, &schema); r != 0) return r;
    known = g.schemas.emplace(scdKey, schema).first;
  }
  const int schema = known->second;
  std::vector<int> data;
  if (!attributes.empty()) data = EaPackAttributes(attributes);
  if (int r = EaFindOrPlaceholder(name.c_str(), EaClassPlaceholder, &object); r != 0) return r;
  std::array<int, kUserWordsMax> words{};
  if (DbGetAttrs(object, words.data()) != 0) return Fail(-820, name);
  words[0] = static_cast<int>(data.size());
  words[kSchemaWord] = schema;
  if (DbPutAttrs(object, words.data()) != 0) return Fail(-820, name);
  if (!data.empty() && DbPutData(object, static_cast<int>(data.size()), data.data()) != 0)
    return Fail(-821, name);
  return 0;
}

int EaEnterConstruction(const std::vector<EaMember>& members, EaWorkClass workClass) {
  if (members.empty()) return 0;
  const std::string& owner = members.front().reference;
  int object = 0;
  if (int r = EaDefineObject(owner.c_str(), workClass, &object); r != 0) return r;
  for (std::size_t i = 1; i < members.size(); ++i) {
    const EaMember& m = members[i];
    int primitive = 0;
    if (int r = EaFindOrCreate(m.reference.c_str(), EaClassPrimitive, &primitive); r != 0) return r;
    EaLinkKind kind = EaLinkPrimitive;
    if (EaKeyField(m.reference, 3) == "PAR")
      kind = m.sense == "P" ? EaLinkArcForward : EaLinkArcBackward;
    if (int r = LinkOnce(object, kind, primitive, -814, {owner, m.reference}); r != 0) return r;
  }
  return 0;
}

int EaEnterComposition(const std::vector<EaMember>& members) {
  if (members.empty()) return 0;
  const std::string& owner = members.front().reference;
  int complex = 0;
  if (int r = EaDefineObject(owner.c_str(), EaClassComplex, &complex); r != 0) return r;
  for (std::size_t i = 1; i < members.size(); ++i) {
    const std::string& member = members[i].reference;
    int object = 0;
    if (int r = EaFindOrPlaceholder(member.c_str(), EaClassPlaceholder, &object); r != 0) return r;
    if (int r = LinkOnce(complex, EaLinkComposition, object, -812, {owner, member}); r != 0)
      return r;
  }
  return 0;
}

int EaEnterFaceSides(const std::vector<EaMember>& members, EaLinkKind side) {
  if (members.empty()) return 0;
  const std::string& arcName = members.front().reference;
  int arc = 0;
  if (int r = EaFindOrCreate(arcName.c_str(), EaClassArc, &arc); r != 0) return r;
  for (std::size_t i = 1; i < members.size(); ++i) {
    const std::string& faceName = members[i].reference;
    int face = 0;
    if (int r = EaFindOrCreate(faceName.c_str(), EaClassFace, &face); r != 0) return r;
    if (int r = LinkOnce(face, side, arc, -811, {faceName, arcName}); r != 0) return r;
  }
  return 0;
}

int EaEnterTextRelation(const std::vector<EaMember>& members, const std::vector<long>& positions) {
  std::vector<int> objects, texts;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const char* reference = members[i].reference.c_str();
    const bool text =
        std::find(positions.begin(), positions.end(), static_cast<long>(i + 1)) != positions.end();
    int object = 0;
    int r = text ? EaFindOrCreate(reference, EaClassText, &object)
                 : EaFindOrPlaceholder(reference, EaClassPlaceholder, &object);
    if (r != 0) return r;
    (text ? texts : objects).push_back(object);
  }
  for (int object : objects)
    for (int text : texts) {
      const std::string o = Numbered(object), t = Numbered(text);
      if (int r = LinkOnce(object, EaLinkText, text, -813, {o, t}); r != 0) return r;
    }
  return 0;
}
