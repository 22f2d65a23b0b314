// THF, GEN and DIC reading of the EDIGeO to FED direction.
#include "translator/eadesc.h"

#include <algorithm>
#include <string>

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

// The lot's files named by its GTL block: 0, or -600 or -505 for the caller to report. A VEC
// count too large to hold throws, as memory exhaustion does.
int ReadLotFiles(const EaBlock& gtl) {
  EaState& s = EaTheState();
  const std::string& lot = SesArgs().lot;
  std::string current;
  bool counted = false;
  std::size_t nextVec = 0;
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
      s.vecFiles.assign(static_cast<std::size_t>(std::max(0L, EaDecimal(value))), EaVecFile{});
      counted = true;
      nextVec = 0;
    } else if (name == "GDI") {
      if (current.empty() || !counted || nextVec >= s.vecFiles.size()) return -600;
      s.vecFiles[nextVec++] = {Join(gtl.id, value), lot + current + ".VEC", 0};
    }
  }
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
  if (int r = ReadLotFiles(b); r != 0) {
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

bool MapsObjectCode(const ParModel& model, const std::string& code) {
  return std::any_of(model.equivCos.begin(), model.equivCos.end(), [&](const ParEquivCo& co) {
    return co.objet != nullptr && co.objet->code == code;
  });
}

bool MapsAttributeIdent(const ParModel& model, const std::string& ident) {
  for (const ParEquivCo& co : model.equivCos)
    for (const ParEquivCoAttr& c : co.attrs)
      if (c.attribute != nullptr && c.attribute->ident == ident) return true;
  for (const ParEquivRr& rr : model.equivRrs)
    for (const ParEquivRrPair& pair : rr.pairs)
      if (pair.attribute != nullptr && pair.attribute->ident == ident) return true;
  return false;
}

bool MapsRelationIdent(const ParModel& model, const std::string& ident) {
  return std::any_of(model.equivRrs.begin(), model.equivRrs.end(), [&](const ParEquivRr& rr) {
    return rr.relse != nullptr && rr.relse->ident == ident;
  });
}

// The pre-coded values of a DIA entry, from field 8 on: at most the announced count of (code,
// label) pairs, up to the block's last field.
int ReadPrecoded(EaReader& dic, const EaBlock& b, const std::string& key, long count) {
  EaPrecoded element{key, {}};
  element.values.reserve(static_cast<std::size_t>(count));
  for (unsigned long i = 8; i + 1 <= b.fieldCount && element.values.size() < std::size_t(count);
       i += 2) {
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
  auto& list = EaTheState().precoded;
  auto at = std::find_if(list.begin(), list.end(),
                         [&](const EaPrecoded& e) { return !(e.diaKey < key); });
  list.insert(at, std::move(element));
  return 0;
}

int ReadDicBlock(EaReader& dic, const EaBlock& b) {
  if (b.type != EdiBlockDID && b.type != EdiBlockDIA && b.type != EdiBlockDIR) return 0;
  EaState& s = EaTheState();
  const ParModel& model = ParTheModel();
  std::string code;
  if (int r = dic.Field(b, 1, &code); r != 0) return r;
  const std::string key =
      s.lotFiles[EaSubsetDic].reference + ";" + std::string(b.TypeName()) + ";" + b.id;
  EaDicEntry entry{key, code, 0, 0, ""};
  if (b.type == EdiBlockDID) {
    if (code == "Z_1_2_2") s.keys.textObject = key;
    if (MapsObjectCode(model, code)) s.dic.push_back(std::move(entry));
    return 0;
  }
  if (b.type == EdiBlockDIR) {
    if (code == "IWW") s.keys.iww = key;
    if (!MapsRelationIdent(model, code)) return 0;
    std::string category;
    if (int r = dic.Field(b, 4, &category); r != 0) return r;
    entry.category = category.empty() ? 0 : category[0];
    s.dic.push_back(std::move(entry));
    return 0;
  }
  if (code == "ATR") s.keys.atr = key;
  if (code == "DI3") s.keys.di3 = key;
  if (code == "DI4") s.keys.di4 = key;
  if (!MapsAttributeIdent(model, code)) return 0;
  std::string category, format;
  long count = 0;
  if (int r = dic.Field(b, 4, &category); r != 0) return r;
  if (int r = dic.Field(b, 5, &format); r != 0) return r;
  if (int r = dic.Field(b, 6, &entry.unit); r != 0) return r;
  if (int r = dic.Number(b, 7, &count); r != 0) return r;
  entry.category = category.empty() ? 0 : category[0];
  entry.format = format.empty() ? 0 : format[0];
  s.dic.push_back(std::move(entry));
  return count > 0 ? ReadPrecoded(dic, b, key, count) : 0;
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
  int result = EaReadFile(EaTheState().lotFiles[EaSubsetDic].fileName, [](EaReader& dic) {
    return dic.ForEach([&](const EaBlock& b) { return ReadDicBlock(dic, b); });
  });
  auto& table = EaTheState().dic;
  std::stable_sort(table.begin(), table.end(),
                   [](const EaDicEntry& a, const EaDicEntry& b) { return a.key < b.key; });
  return result;
}
