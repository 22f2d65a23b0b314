// SCD reading and the model check of the EDIGeO to FED direction. Every table insertion keeps
// its table sorted, so each block's look-ups see the entries of the blocks before it.
#include "translator/eascd.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "edigeo/edigeo.h"
#include "session/session.h"
#include "translator/eareader.h"
#include "translator/eastate.h"

namespace {

// Text link entries longer than this (key and "#%ld" positions) keep no positions.
constexpr std::size_t kTextLinkRoom = 255;

template <typename Entry>
Entry& InsertEntry(std::vector<Entry>& table, const std::string& key) {
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const Entry& e, const std::string& k) { return e.key < k; });
  if (it == table.end() || it->key != key) {
    it = table.insert(it, Entry{});
    it->key = key;
  }
  return *it;
}

void AddScd(const std::string& key, const std::string& dicKey, const std::string& modelId,
            const std::string& kind) {
  EaScdEntry& e = InsertEntry(EaTheState().scd, key);
  e.dicKey = dicKey;
  e.modelId = modelId;
  e.kind = kind;
}

void AddBareScd(const std::string& key) {
  if (EaScdFind(key) == nullptr) InsertEntry(EaTheState().scd, key);
}

void AddTextObject(const std::string& key) {
  auto& table = EaTheState().textObjects;
  auto it = std::lower_bound(table.begin(), table.end(), key);
  if (it == table.end() || *it != key) table.insert(it, key);
}

void AddTextLink(const std::string& key, std::vector<long> positions) {
  std::size_t length = key.size();
  for (long p : positions) length += 1 + std::to_string(p).size();
  EaTextLink& e = InsertEntry(EaTheState().textLinks, key);
  e.positions = length < kTextLinkRoom ? std::move(positions) : std::vector<long>{};
}

// The model's names that SCD blocks are looked up by, gathered once so that each block costs
// the same whatever the size of the parameter file. The first item of a name is the one kept,
// as a walk of the model's lists would find it.
struct ModelNames {
  std::unordered_map<std::string_view, ParObjet*> mappedObjects, objects;
  std::unordered_map<std::string_view, ParAttri*> attributes;
  std::unordered_map<std::string_view, ParRelse*> relses;
  std::unordered_map<std::string_view, ParRelco*> relcos;

  explicit ModelNames(ParModel& model) {
    for (ParObjet& objet : model.objets) objects.emplace(objet.name, &objet);
    for (ParEquivCo& co : model.equivCos) {
      if (co.objet != nullptr) mappedObjects.emplace(co.objet->name, co.objet);
      for (ParEquivCoAttr& a : co.attrs)
        if (a.attribute != nullptr) attributes.emplace(a.attribute->name, a.attribute);
    }
    for (ParEquivRr& rr : model.equivRrs) {
      for (ParEquivRrPair& p : rr.pairs)
        if (p.attribute != nullptr) attributes.emplace(p.attribute->name, p.attribute);
      if (rr.relse != nullptr) relses.emplace(rr.relse->name, rr.relse);
      if (rr.relco != nullptr) relcos.emplace(rr.relco->name, rr.relco);
    }
  }
  template <typename T>
  static T* Find(const std::unordered_map<std::string_view, T*>& map, std::string_view name) {
    auto found = map.find(name);
    return found == map.end() ? nullptr : found->second;
  }
};

class ScdReader {
 public:
  explicit ScdReader(EaReader& file)
      : file_(file), s_(EaTheState()), model_(ParTheModel()), names_(model_) {}

  // The first pass also finds the blocks that repeat the type and identifier of an earlier one:
  // each is noted once and left out of every pass, the first being kept.
  int Pass1(const EaBlock& b) {
    if (!keys_.insert(Key(b)).second) {
      EaNoteDuplicate(file_.name(), b);
      repeated_.insert(b.number);
      return 0;
    }
    if (b.type == EdiBlockOBJ) {
      s_.scdObjectTypes.insert(Key(b));
      Allowed(b, "AAP",
              [&](const std::string& att) { s_.scdObjectAttributes[Key(b)].insert(att); });
      return Obj(b);
    }
    if (b.type == EdiBlockATT) {
      // A length bounds a text; a number is written as its producer writes reals.
      std::string dip;
      const EaDicEntry* d = file_.Field(b, 1, &dip) == 0 ? EaDicFind(dip) : nullptr;
      const bool text = d != nullptr && (d->format == 'A' || d->format == 'T');
      Allowed(b, "CAN", [&](const std::string& length) {
        if (!text) return;
        long value = 0;
        const char* end = length.data() + length.size();
        auto [at, error] = std::from_chars(length.data(), end, value);
        if (error == std::errc() && at == end && value >= 0) s_.scdAttLengths[Key(b)] = value;
      });
      if (s_.scdAttLengths.find(Key(b)) == s_.scdAttLengths.end()) s_.scdAttLengths[Key(b)] = -1;
      return Att(b);
    }
    return 0;
  }
  int Pass2(const EaBlock& b) {
    if (repeated_.count(b.number) != 0) return 0;
    if (b.type == EdiBlockASS) return Ass(b);
    if (b.type == EdiBlockREL) return Rel(b);
    return 0;
  }
  int Pass3(const EaBlock& b);

 private:
  // Hands each value of the block's fields named name to take; fields that cannot be read
  // allow nothing.
  template <typename Take>
  void Allowed(const EaBlock& b, const char* name, Take take) {
    for (unsigned long i = 1; i <= b.fieldCount; ++i) {
      MtflField field{};
      const char* fieldName = nullptr;
      const char* text = nullptr;
      std::size_t length = 0;
      if (MtflBlockField(i, &b.block, &field) == 1 && MtflFieldName(&field, &fieldName) == 1 &&
          fieldName != nullptr && std::strcmp(fieldName, name) == 0 &&
          MtflFieldValue(&field, &length, &text) == 1 && text != nullptr)
        take(std::string(text, length));
    }
  }
  std::string Key(const EaBlock& b) const {
    return s_.lotFiles[EaSubsetScd].reference + ";" + std::string(b.TypeName()) + ";" + b.id;
  }
  int Fail(int code, const EaBlock& b) {
    SesReportError(code, {file_.name(), b.id, std::string(b.TypeName())});
    return kSesReported;
  }
  // A block of the lot that does not match the model's definition of the same name.
  int Refuse(const EaBlock& b, const std::string& name) {
    SesReportError(-388, {file_.name(), b.id, std::string(b.TypeName()), name});
    return kSesReported;
  }
  // The member count of an ASS or REL block (field 4), at least 2, else -600.
  int MemberCount(const EaBlock& b, long* count) {
    if (int r = file_.Number(b, 4, count); r != 0) return r;
    return *count < 2 ? Fail(-600, b) : 0;
  }
  // The members of a mapped ASS or ICO REL must be the relation's members, in order.
  int CheckMembers(const EaBlock& b, const std::vector<ParMember>& members,
                   const std::string& name);

  int Obj(const EaBlock& b);
  int Att(const EaBlock& b);
  int Ass(const EaBlock& b);
  int Rel(const EaBlock& b);

  EaReader& file_;
  EaState& s_;
  ParModel& model_;
  ModelNames names_;
  std::unordered_set<std::string> keys_;
  std::unordered_set<unsigned long> repeated_;  // block numbers of the repeated blocks
};

int ScdReader::Obj(const EaBlock& b) {
  std::string dip, kind;
  if (int r = file_.Field(b, 1, &dip); r != 0) return r;
  const std::string key = Key(b);
  if (!s_.keys.textObject.empty() && dip == s_.keys.textObject) AddTextObject(key);
  const ParObjet* objet = ModelNames::Find(names_.mappedObjects, b.id);
  if (objet == nullptr) return 0;
  if (int r = file_.Field(b, 2, &kind); r != 0) return r;
  const EaDicEntry* d = EaDicFind(dip);
  if (d == nullptr || d->code != objet->code || kind != objet->kind) return Refuse(b, objet->name);
  AddScd(key, dip, objet->code, objet->kind);
  return 0;
}

int ScdReader::Att(const EaBlock& b) {
  std::string dip;
  if (int r = file_.Field(b, 1, &dip); r != 0) return r;
  const std::string key = Key(b);
  for (std::string* special : {&s_.keys.atr, &s_.keys.di3, &s_.keys.di4})
    if (!special->empty() && dip == *special) *special = key;
  const std::string& oriSymb = model_.general.oriSymb;
  if (!oriSymb.empty() && !ParIsAbsent(oriSymb) && b.id == oriSymb) s_.keys.oriSymb = key;
  const ParAttri* attri = ModelNames::Find(names_.attributes, b.id);
  if (attri == nullptr) return 0;
  const EaDicEntry* d = EaDicFind(dip);
  if (d == nullptr || d->code != attri->ident || attri->format.empty() ||
      d->format != attri->format[0])
    return Refuse(b, attri->name);
  AddScd(key, dip, attri->ident, "");
  return 0;
}

int ScdReader::CheckMembers(const EaBlock& b, const std::vector<ParMember>& members,
                            const std::string& name) {
  long count = 0;
  if (int r = MemberCount(b, &count); r != 0) return r;
  for (long i = 1; i <= count; ++i) {
    std::string member;
    long number = 0;
    if (int r = file_.Field(b, 3 + 2 * i, &member); r != 0) return r;
    if (int r = file_.Number(b, 4 + 2 * i, &number); r != 0) return r;
    if (static_cast<std::size_t>(i) > members.size()) return Refuse(b, name);
    const ParMember& expected = members[i - 1];
    const EaScdEntry* e = EaScdFind(member);
    const ParObjet* objet = ModelNames::Find(names_.objects, expected.name);
    if (e == nullptr || EaKeyField(member, 3) != "OBJ" || objet == nullptr ||
        e->modelId != objet->code || number != EaDecimal(expected.number))
      return Refuse(b, name);
  }
  return 0;
}

int ScdReader::Ass(const EaBlock& b) {
  std::string dip;
  if (int r = file_.Field(b, 1, &dip); r != 0) return r;
  const std::string key = Key(b);
  if (const ParRelse* relse = ModelNames::Find(names_.relses, b.id); relse != nullptr) {
    if (EaDicFind(dip) == nullptr) return Refuse(b, relse->name);
    if (int r = CheckMembers(b, relse->members, relse->name); r != 0) return r;
    AddScd(key, dip, relse->ident, "");
  }
  if (s_.keys.iww.empty() || dip != s_.keys.iww) return 0;
  long count = 0;
  if (int r = MemberCount(b, &count); r != 0) return r;
  bool object = false;
  std::vector<long> positions;
  for (long i = 1; i <= count; ++i) {
    std::string member;
    if (int r = file_.Field(b, 3 + 2 * i, &member); r != 0) return r;
    if (EaScdFind(member) != nullptr) {
      object = true;
      if (EaTextLinkFind(member) == nullptr) AddTextLink(member, {});
    }
    if (EaTextObjectFind(member)) positions.push_back(i);
  }
  if (object) AddTextLink(key, std::move(positions));
  return 0;
}

int ScdReader::Rel(const EaBlock& b) {
  std::string kind;
  if (int r = file_.Field(b, 1, &kind); r != 0) return r;
  const std::string key = Key(b);
  if (kind == "ICO") {
    const ParRelco* relco = ModelNames::Find(names_.relcos, b.id);
    if (relco == nullptr) return 0;
    if (int r = CheckMembers(b, relco->members, relco->name); r != 0) return r;
    AddScd(key, "", b.id, kind);
    return 0;
  }
  if (kind == "IND" || kind == "FND") {
    s_.nodeLinkKeys.insert(key);
    return 0;
  }
  if (kind != "IDB" && kind != "IDR") return 0;
  std::string first;
  if (int r = file_.Field(b, 5, &first); r != 0) return r;
  if (EaScdFind(first) != nullptr) {
    long count = 0;
    if (int r = MemberCount(b, &count); r != 0) return r;
    for (long i = 2; i <= count; ++i) {
      std::string member;
      if (int r = file_.Field(b, 3 + 2 * i, &member); r != 0) return r;
      AddBareScd(member);
    }
    AddScd(key, "", b.id, kind);
  }
  if (kind == "IDB" && EaTextObjectFind(first)) {
    long count = 0;
    if (int r = MemberCount(b, &count); r != 0) return r;
    if (count != 2) return 0;
    std::string second;
    if (int r = file_.Field(b, 7, &second); r != 0) return r;
    AddTextObject(key);
    AddTextObject(second);
  }
  return 0;
}

int ScdReader::Pass3(const EaBlock& b) {
  if (b.type != EdiBlockREL || repeated_.count(b.number) != 0) return 0;
  std::string kind;
  if (int r = file_.Field(b, 1, &kind); r != 0) return r;
  if (kind != "LPO" && kind != "RPO") return 0;
  long count = 0;
  if (int r = MemberCount(b, &count); r != 0) return r;
  for (long i = 2; i <= count; ++i) {
    std::string member;
    if (int r = file_.Field(b, 3 + 2 * i, &member); r != 0) return r;
    if (EaScdFind(member) == nullptr) continue;
    std::string first;
    if (int r = file_.Field(b, 5, &first); r != 0) return r;
    AddBareScd(first);
    AddScd(Key(b), "", b.id, kind);
    return 0;
  }
  return 0;
}

int ReadPasses(EaReader& file) {
  ScdReader scd(file);
  if (int r = file.ForEach([&](const EaBlock& b) { return scd.Pass1(b); }); r != 0) return r;
  if (int r = file.Rewind(); r != 0) return r;
  if (int r = file.ForEach([&](const EaBlock& b) { return scd.Pass2(b); }); r != 0) return r;
  if (int r = file.Rewind(); r != 0) return r;
  return file.ForEach([&](const EaBlock& b) { return scd.Pass3(b); });
}

}  // namespace

int EaReadScd() {
  EaState& s = EaTheState();
  s.scd.clear();
  s.scdObjectTypes.clear();
  s.scdAttLengths.clear();
  s.scdObjectAttributes.clear();
  s.nodeLinkKeys.clear();
  s.textObjects.clear();
  s.textLinks.clear();
  return EaReadFile(s.lotFiles[EaSubsetScd].fileName, ReadPasses);
}

int EaCheckModelRefs() {
  const std::string& scd = EaTheState().lotFiles[EaSubsetScd].reference;
  ParModel& model = ParTheModel();
  int result = 0;
  auto require = [&](const char* type, const std::string& name, int code, bool keyAsParam) {
    const std::string key = scd + ";" + type + ";" + name;
    if (EaScdFind(key) != nullptr) return;
    SesReportError(code, {keyAsParam ? key : name});
    result = kSesReported;
  };
  for (const ParEquivCo& co : model.equivCos) {
    require("OBJ", co.objetName, -320, false);
    for (const ParEquivCoAttr& c : co.attrs) {
      if (c.attribute != nullptr) require("ATT", c.attribute->name, -321, false);
      for (const ParAttri* source : c.sources)
        if (source != nullptr) require("ATT", source->name, -321, false);
    }
  }
  for (const ParEquivRr& rr : model.equivRrs) {
    if (rr.relco != nullptr)
      require("REL", rr.relco->name, -322, true);
    else if (rr.relse != nullptr)
      require("ASS", rr.relse->name, -322, true);
  }
  return result;
}
