// Relations of the output stage: every link block kept in the ".LNK" metafiles becomes FED
// relation records between the records of its first member and those of each other member,
// through the EQUIV_RR item of its semantic or construction relation.
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <new>
#include <vector>

#include "fed/fed.h"
#include "session/session.h"
#include "translator/eaattr.h"
#include "translator/eafile.h"
#include "translator/eareader.h"
#include "translator/easplit.h"
#include "translator/eastate.h"
#include "translator/eawrite.h"

namespace {

// A relation that names an operand without record: reported, left out, the stage goes on.
constexpr int kLeftOut = 1;

int Report(int code, std::vector<SesText> texts) {
  SesReportError(code, texts);
  return kSesReported;
}

struct Value {
  std::string dataName, text;
};

// One link block being written.
struct Link {
  const std::string& file;
  const std::string& id;
  ParEquivRr& item;
  std::vector<Value> values;
  int nonGraphic = 0;  // non-graphic records made for this block
};

const char* Keyword(const std::string& kind, int position) {
  if (kind == "HIE") return "FILSPERE";
  if (kind == "RLS") return "SPLRELAT";
  if (kind == "SDB") return "GRAPHDBS";
  if (kind == "SOR") return position == 1 ? "GRAPHDEP" : "GRAPHARR";
  return "RELNONDF";
}

// The record numbers of an operand: its own, or those of its records "D_1_...", "D_2_"...;
// none when it was not written.
void Numbers(const std::string& operand, std::vector<std::string>& numbers) {
  numbers.clear();
  if (const int own = EaNumberFind(operand); own != 0) {
    numbers.push_back(std::to_string(own));
    return;
  }
  for (int ordinal = 1;; ++ordinal) {
    const int number = EaNumberFind(EaRecordKey(ordinal, operand));
    if (number == 0) break;
    numbers.push_back(std::to_string(number));
  }
}

int RelationRecord(const Link& link, const char* keyword, const std::string& from,
                   const std::string& to) {
  ParRela& rela = *link.item.rela;
  if (FedBeginRecord(keyword) != 0) return Report(-352, {link.id});
  if (FedSetField("NUMERO_OP", from) != 0) return Report(-353, {from, link.id});
  if (FedSetField("NUMERO_OC", to) != 0) return Report(-353, {to, link.id});
  if (rela.kind != "HIE" && FedSetField("NOM_RELATION", rela.name) != 0)
    return Report(-354, {rela.name});
  if (FedWriteRecord() != 0) return Report(-355, {link.id});
  ++rela.mark;
  return 0;
}

// The non-graphic record that holds the block's attribute values; its number in number.
int ValuesRecord(Link& link, std::string& number) {
  std::string key = EaRecordKey(++link.nonGraphic, "C_" + link.id);
  if (EaNumberNew(key, number) != 0) return Report(-337, {key});
  if (FedBeginRecord("NL") != 0) return Report(-344, {key});
  if (EaWriteHeader(number, *link.item.compo) != 0) return kSesReported;
  for (const Value& v : link.values) {
    int begun = FedBeginRepr("NG");
    if (begun == -4) return Report(-358, {number});
    if (begun != 0 || FedSetReprField("LABEL", v.dataName) != 0 ||
        FedSetReprField("TEXTE", v.text) != 0 ||
        FedSetReprField("NBC", std::to_string(v.text.size())) != 0 || FedEndRepr() != 0)
      return Report(-342, {v.dataName});
  }
  if (FedWriteRecord() != 0) return Report(-349, {number});
  ++link.item.compo->mark;
  return 0;
}

// A relation to an operand that has no record is reported and left out: the files never name
// a record they do not hold.
int Relation(Link& link, const std::string& a, const std::string& b, int position) {
  const std::string& kind = link.item.rela->kind;
  const char* keyword = Keyword(kind, position);
  std::vector<std::string> from, to;
  Numbers(a, from);
  Numbers(b, to);
  if (from.empty() || to.empty()) {
    SesReportError(-365, {link.id, a, b, from.empty() ? a : b});
    ++EaTheState().omittedRelations;
    return kLeftOut;
  }
  bool joined = kind == "RLS" && !link.values.empty();
  bool direct = !joined || !ParIsAbsent(link.item.direction);
  for (const std::string& na : from) {
    for (const std::string& nb : to) {
      if (direct && RelationRecord(link, keyword, na, nb) != 0) return kSesReported;
      if (!joined) continue;
      std::string values;
      if (ValuesRecord(link, values) != 0 || RelationRecord(link, keyword, na, values) != 0 ||
          RelationRecord(link, keyword, nb, values) != 0)
        return kSesReported;
    }
  }
  return 0;
}

bool Field(const MtflBlock& block, unsigned long i, std::string& value) {
  std::string name;
  std::size_t length = 0;
  char format = 0;
  int charset = 0;
  return EaGetField(&block, i, &name, &value, &length, &format, &charset) == 0;
}

// The members of a link are its FTP fields from field 3 on, whatever its count FTC says (the
// split noted a count that differs).
long MemberFields(const MtflBlock& block) {
  long members = 0;
  for (unsigned long i = 3;; ++i) {
    MtflField field{};
    const char* name = nullptr;
    if (MtflBlockField(i, &block, &field) != 1 || MtflFieldName(&field, &name) != 1 ||
        name == nullptr || std::strcmp(name, "FTP") != 0)
      return members;
    ++members;
  }
}

// The attribute values of a semantic link that the item's pairs map to data items.
int CollectValues(const MtflBlock& block, unsigned long members, Link& link) {
  const char* type = "LNK";
  std::string text;
  if (!Field(block, members + 3, text)) return Report(-505, {link.file, link.id, type});
  int pairs = std::atoi(text.c_str());
  for (int i = 0; i < pairs; ++i) {
    std::string key, value;
    unsigned long at = members + 4 + 2 * static_cast<unsigned long>(i);
    if (!Field(block, at, key) || !Field(block, at + 1, value))
      return Report(-505, {link.file, link.id, type});
    const EaScdEntry* scd = EaScdFind(key);
    if (scd == nullptr) continue;
    std::string_view attribute = EaKeyField(key, 4);
    auto pair = std::find_if(
        link.item.pairs.begin(), link.item.pairs.end(),
        [&](const ParEquivRrPair& p) { return p.data != nullptr && p.attrName == attribute; });
    if (pair == link.item.pairs.end()) continue;
    if (const std::string* label = EaPrecodedLabel(scd->dicKey, value)) value = *label;
    link.values.push_back({pair->data->name, EaFedText(link.id, value)});
    ++pair->data->mark;
    if (pair->attribute != nullptr) ++pair->attribute->mark;
  }
  return 0;
}

ParEquivRr* FindItem(std::string_view kind, std::string_view name) {
  for (ParEquivRr& item : ParTheModel().equivRrs) {
    if (kind == "ASS" && item.relse != nullptr && item.relse->name == name) return &item;
    if (kind == "REL" && item.relco != nullptr && item.relco->name == name) return &item;
  }
  return nullptr;
}

int WriteBlock(const std::string& file, const MtflBlock& block, const std::string& id,
               int& written) {
  const char* type = "LNK";
  std::string key, text, a;
  if (!Field(block, 1, key)) return Report(-505, {file, id, type});
  if (EaScdFind(key) == nullptr) return Report(-997, {key});
  std::string_view kind = EaKeyField(key, 3);
  ParEquivRr* item = FindItem(kind, EaKeyField(key, 4));
  if (item == nullptr || item->rela == nullptr) return Report(-339, {id});
  if (!Field(block, 2, text) || !Field(block, 3, a)) return Report(-505, {file, id, type});
  const long members = MemberFields(block);
  Link link{file, id, *item, {}, 0};
  try {
    if (kind == "ASS" && !item->pairs.empty() && item->compo != nullptr &&
        CollectValues(block, static_cast<unsigned long>(members), link) != 0)
      return kSesReported;
  } catch (const std::bad_alloc&) {
    return Report(kSesNoMemory, {});
  }
  for (long f = 4; f <= members + 2; ++f) {
    std::string b;
    if (!Field(block, static_cast<unsigned long>(f), b)) return Report(-505, {file, id, type});
    const int related = Relation(link, a, b, static_cast<int>(f - 3));
    if (related == kLeftOut) continue;
    if (related != 0) return Report(-360, {id, a, b});
    if (item->relse != nullptr && kind == "ASS") ++item->relse->mark;
    if (item->relco != nullptr && kind == "REL") ++item->relco->mark;
    ++written;
  }
  return 0;
}

}  // namespace

int EaWriteRelations() {
  int written = 0;
  for (const EaVecFile& vec : EaTheState().vecFiles) {
    if (vec.structureCode == 4) continue;
    std::string file = EaTempFileName(vec.fileName, ".LNK");
    MtflHandle metafile = 0;
    int charset = 0;
    if (EaFileOpen(file, kEaOpenRead, &metafile, &charset) != 0) return EaReportOpenFailure(file);
    int result = 0;
    while (result == 0 && MtflAtEnd(metafile) == 0) {
      MtflBlock block{};
      int type = 0;
      std::string id;
      unsigned long fields = 0;
      if (EaNextBlock(metafile, &block, &type, &id, &fields) != 0) {
        result = EaReportReadFailure(file);
        break;
      }
      result = WriteBlock(file, block, id, written);
      if (MtflBlockDestroy(&block) != 1 && result == 0) result = Report(-506, {file});
    }
    if (EaFileClose(metafile) != 0 && result == 0) result = Report(-504, {file});
    if (result != 0) return result;
  }
  SesLogResult("TX", 18, {std::to_string(written)});
  return 0;
}
