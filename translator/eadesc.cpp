// THF, GEN and DIC reading of the EDIGeO to FED direction.
#include "translator/eadesc.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "edigeo/edigeo.h"
#include "session/session.h"
#include "translator/eafile.h"
#include "translator/eareader.h"
#include "translator/eastate.h"

namespace {

struct SubsetField {
  const char* reference;  // field that gives the subset's identifier
  EaSubset subset;
  const char* extension;
};
constexpr SubsetField kSubsetFields[] = {
    {"GNI", EaSubsetGen, "GEN"}, {"GOI", EaSubsetGeo, "GEO"}, {"QAI", EaSubsetQal, "QAL"},
    {"DII", EaSubsetDic, "DIC"}, {"SCI", EaSubsetScd, "SCD"},
};
constexpr const char* kNameFields[] = {"GNN", "GON", "QAN", "DIN", "SCN", "GDN"};

std::string Join(std::string_view a, std::string_view b) {
  std::string text(a);
  text += ';';
  text += b;
  return text;
}

// The lot's files named by its GTL block: 0, or -600 or -505 for the caller to report. The VEC
// list grows with the GDI fields that follow GDC; the count GDC announces sizes nothing and is
// only compared with them.
int ReadLotFiles(EaReader& thf, const EaBlock& gtl) {
  EaState& s = EaTheState();
  const std::string& lot = SesArgs().lot;
  std::string current;
  bool counted = false;
  long announced = 0;
  for (unsigned long i = 3; i <= gtl.fieldCount; ++i) {
    std::string name, value;
    std::size_t length = 0;
    char format = 0;
    int charset = 0;
    if (EaGetField(&gtl.block, i, &name, &value, &length, &format, &charset) != 0) return -505;
    if (std::find(std::begin(kNameFields), std::end(kNameFields), name) != std::end(kNameFields)) {
      current = value;
      continue;
    }
    auto subset = std::find_if(std::begin(kSubsetFields), std::end(kSubsetFields),
                               [&](const SubsetField& f) { return name == f.reference; });
    if (subset != std::end(kSubsetFields)) {
      if (current.empty()) return -600;
      s.lotFiles[subset->subset] = {Join(gtl.id, value), lot + current + "." + subset->extension};
    } else if (name == "GDC") {
      announced = EaDecimal(value);
      counted = true;
      s.vecFiles.clear();
    } else if (name == "GDI") {
      if (current.empty() || !counted) return -600;
      s.vecFiles.push_back({Join(gtl.id, value), lot + current + ".VEC", 0});
    }
  }
  if (counted && announced != static_cast<long>(s.vecFiles.size()))
    EaNoteCount(thf.name(), gtl.id, "GTL", "GDC", announced, static_cast<long>(s.vecFiles.size()));
  return 0;
}

int ReadThfBlock(EaReader& thf, const EaBlock& b) {
  if (b.type != EdiBlockGTS && b.type != EdiBlockGTL) return 0;
  const char* field = b.type == EdiBlockGTS ? "TDA" : "LON";
  std::string value;
  std::size_t length = 0;
  if (EaGetFieldByName(&b.block, field, &value, &length) != 0) {
    SesReportError(-502, {thf.name(), b.id, std::string(b.TypeName()), field});
    return kSesReported;
  }
  if (b.type == EdiBlockGTS) {
    EaTheState().exchangeDate = value.substr(0, 8);
    return 0;
  }
  if (value != SesArgs().lot) return 0;
  if (int r = ReadLotFiles(thf, b); r != 0) {
    SesReportError(r, {thf.name(), b.id, "GTL"});
    return kSesReported;
  }
  return 0;
}

// "ER" 601 for every description file and the VEC files that the THF left unnamed.
int CheckLotFiles() {
  const EaState& s = EaTheState();
  const SessionArgs& a = SesArgs();
  int result = 0;
  const std::pair<EaSubset, const char*> required[] = {
      {EaSubsetGen, "GEN"}, {EaSubsetGeo, "GEO"}, {EaSubsetDic, "DIC"}, {EaSubsetScd, "SCD"}};
  for (const auto& [subset, name] : required)
    if (s.lotFiles[subset].fileName.empty()) {
      SesReportError(-601, {a.lot, name, a.lot, a.exchangeCode});
      result = kSesReported;
    }
  if (s.vecFiles.empty()) {
    SesReportError(-601, {a.lot, "VEC", a.lot, a.exchangeCode});
    result = kSesReported;
  }
  return result;
}

int ReadGseBlock(EaReader& gen, const EaBlock& b) {
  if (b.type != EdiBlockGSE) return 0;
  std::string value;
  std::size_t length = 0;
  char format = 0;
  int charset = 0;
  std::string name;
  if (b.fieldCount < 2 || EaGetField(&b.block, 2, &name, &value, &length, &format, &charset) != 0) {
    SesReportError(-502, {gen.name(), b.id, "GSE", "2"});
    return kSesReported;
  }
  if (EaTheState().vecFiles.empty()) {
    SesReportError(-600, {gen.name(), b.id, "GSE"});
    return kSesReported;
  }
  bool matched = false;
  for (EaVecFile& vec : EaTheState().vecFiles)
    if (vec.reference.find(b.id) != std::string::npos) {
      vec.structureCode = static_cast<int>(EaDecimal(value));
      matched = true;
    }
  if (matched) return 0;
  SesReportError(-600, {gen.name(), b.id, "GSE"});
  return kSesReported;
}

// The codes and identifiers the model maps, gathered once so that each DIC block is looked up
// in constant time whatever the size of the parameter file.
struct MappedNames {
  std::unordered_set<std::string> objectCodes, attributeIdents, relationIdents;

  explicit MappedNames(const ParModel& model) {
    for (const ParEquivCo& co : model.equivCos) {
      if (co.objet != nullptr) objectCodes.insert(co.objet->code);
      for (const ParEquivCoAttr& c : co.attrs)
        if (c.attribute != nullptr) attributeIdents.insert(c.attribute->ident);
    }
    for (const ParEquivRr& rr : model.equivRrs) {
      if (rr.relse != nullptr) relationIdents.insert(rr.relse->ident);
      for (const ParEquivRrPair& pair : rr.pairs)
        if (pair.attribute != nullptr) attributeIdents.insert(pair.attribute->ident);
    }
  }
};

// The pre-coded values of a DIA entry, from field 8 on: the (AVL, AVD) pairs that follow, as
// many as there are; a count AVC that differs from them is noted.
int ReadPrecoded(EaReader& dic, const EaBlock& b, const std::string& key, long count) {
  EaPrecoded element{key, {}};
  for (unsigned long i = 8; i + 1 <= b.fieldCount; i += 2) {
    std::string code, label;
    int charset = 0;
    if (int r = dic.Field(b, i, &code); r != 0) return r;
    if (int r = dic.Field(b, i + 1, &label, &charset); r != 0) return r;
    if (charset == EdiCharset646France) {
      std::string latin;
      UtIso646ToLatin1(label, latin);
      label = std::move(latin);
    }
    element.values.emplace_back(std::move(code), std::move(label));
  }
  if (static_cast<long>(element.values.size()) != count)
    EaNoteCount(dic.name(), b.id, b.TypeName(), "AVC", count,
                static_cast<long>(element.values.size()));
  EaTheState().precoded.push_back(std::move(element));
  return 0;
}

// keys: the blocks read so far; a later block of the same type and identifier is left out with
// a notice, the first one is kept.
int ReadDicBlock(EaReader& dic, const EaBlock& b, const MappedNames& mapped,
                 std::unordered_set<std::string>& keys) {
  if (b.type != EdiBlockDID && b.type != EdiBlockDIA && b.type != EdiBlockDIR) return 0;
  EaState& s = EaTheState();
  const std::string key =
      s.lotFiles[EaSubsetDic].reference + ";" + std::string(b.TypeName()) + ";" + b.id;
  if (!keys.insert(key).second) {
    EaNoteDuplicate(dic.name(), b);
    return 0;
  }
  std::string code;
  if (int r = dic.Field(b, 1, &code); r != 0) return r;
  EaDicEntry entry{key, code, 0, 0, ""};
  if (b.type == EdiBlockDID) {
    if (code == "Z_1_2_2") s.keys.textObject = key;
    if (mapped.objectCodes.count(code) != 0) s.dic.push_back(std::move(entry));
    return 0;
  }
  if (b.type == EdiBlockDIR) {
    if (code == "IWW") s.keys.iww = key;
    if (mapped.relationIdents.count(code) == 0) return 0;
    std::string category;
    if (int r = dic.Field(b, 4, &category); r != 0) return r;
    entry.category = category.empty() ? 0 : category[0];
    s.dic.push_back(std::move(entry));
    return 0;
  }
  if (code == "ATR") s.keys.atr = key;
  if (code == "DI3") s.keys.di3 = key;
  if (code == "DI4") s.keys.di4 = key;
  if (mapped.attributeIdents.count(code) == 0) return 0;
  std::string category, format;
  long count = 0;
  if (int r = dic.Field(b, 4, &category); r != 0) return r;
  if (int r = dic.Field(b, 5, &format); r != 0) return r;
  if (int r = dic.Field(b, 6, &entry.unit); r != 0) return r;
  if (int r = dic.Number(b, 7, &count); r != 0) return r;
  entry.category = category.empty() ? 0 : category[0];
  entry.format = format.empty() ? 0 : format[0];
  s.dic.push_back(std::move(entry));
  return count > 0 || b.fieldCount >= 8 ? ReadPrecoded(dic, b, key, count) : 0;
}

}  // namespace

int EaReadThf() {
  const SessionArgs& a = SesArgs();
  int result = EaReadFile("EDIGEO" + a.exchangeCode + ".THF", [](EaReader& thf) {
    return thf.ForEach([&](const EaBlock& b) { return ReadThfBlock(thf, b); });
  });
  return result != 0 ? result : CheckLotFiles();
}

int EaReadGen() {
  return EaReadFile(EaTheState().lotFiles[EaSubsetGen].fileName, [](EaReader& gen) {
    return gen.ForEach([&](const EaBlock& b) { return ReadGseBlock(gen, b); });
  });
}

int EaReadDic() {
  const MappedNames mapped(ParTheModel());
  std::unordered_set<std::string> keys;
  int result = EaReadFile(EaTheState().lotFiles[EaSubsetDic].fileName, [&](EaReader& dic) {
    return dic.ForEach([&](const EaBlock& b) { return ReadDicBlock(dic, b, mapped, keys); });
  });
  EaState& s = EaTheState();
  std::stable_sort(s.dic.begin(), s.dic.end(),
                   [](const EaDicEntry& a, const EaDicEntry& b) { return a.key < b.key; });
  std::stable_sort(s.precoded.begin(), s.precoded.end(),
                   [](const EaPrecoded& a, const EaPrecoded& b) { return a.diaKey < b.diaKey; });
  return result;
}
