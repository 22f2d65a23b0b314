// DIC subset. Codes are the only thing the builder compares: a descriptor whose code is listed
// already is released on assignment, so that callers may define the same code many times.
#include "edigeo/edidic.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>

#include "edigeo/edicheck.h"
#include "edigeo/edicodes.h"
#include "edigeo/ediexchange.h"
#include "edigeo/edimsg.h"
#include "edigeo/edisubset.h"
#include "edigeo/edisyntax.h"
#include "edigeo/pile.h"

// Views of the codes held by the descriptors of each pile: they live as long as the pile does.
struct EdiDicCodes {
  std::unordered_set<std::string_view> did, dia, dir;
};

namespace {

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

// An empty text is kept absent, so its charset does not matter.
bool CharsetFits(const char* text, int charset) {
  return IsEmpty(text) || EdiCharsetIsValid(charset);
}

EdiText CopyGiven(const char* text, int charset) {
  return IsEmpty(text) ? EdiText{} : EdiText{EdiCopyText(text), charset};
}

bool IsCode(const char* code, int kind) {
  return code != nullptr && EdiCheckNomenclatureCode(code, kind);
}

bool IsFormat(char format) { return format != '\0' && std::strchr("ADEINPRT", format); }

// Hands the descriptor over to the pile unless its code is listed already, in which case it is
// released; 0 only when the pile cannot grow.
template <typename T, void (*Free)(T*)>
bool Assign(T* descriptor, Pile* list, std::unordered_set<std::string_view>& codes) {
  if (codes.count(descriptor->code) != 0) {
    Free(descriptor);
    return true;
  }
  try {
    codes.reserve(codes.size() + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (PilePush(list, descriptor) == 0) return false;
  codes.insert(descriptor->code);
  *descriptor = T{};
  return true;
}

int WriteDid(MtflHandle metafile, int charset, const EdiDid& did, unsigned long r) {
  auto report = [&](int n) { return n == 647 ? EdiFail(n, did.id, r) : EdiFail(n, r); };
  return EdiWriteBlock(
      metafile, EdiBlockDID, did.id, {646, 647, 651, 652}, report, [&](MtflBlock* b) {
        return (EdiAddFieldA("LAB", did.code, b) || EdiFail(648, r)) &&
               (EdiAddFieldT("DEF", &did.definition, charset, b) || EdiFail(649, r)) &&
               (EdiAddFieldT("ORI", &did.source, charset, b) || EdiFail(650, r));
      });
}

int AddPrecodedFields(EdiDia& dia, int charset, unsigned long r, MtflBlock* b) {
  auto count = static_cast<uint32_t>(dia.values.count);
  if (!EdiAddFieldN("AVC", count, b)) return EdiFail(662, r);
  for (uint32_t v = 1; v <= count; ++v) {
    EdiPrecodedValue value{};
    PileGet(&dia.values, v, &value);
    const EdiText description{value.description, value.charset};
    if (!EdiAddFieldA("AVL", value.code, b)) return EdiFail(664, static_cast<unsigned long>(v), r);
    if (!EdiAddFieldT("AVD", &description, charset, b))
      return EdiFail(665, static_cast<unsigned long>(v), r);
  }
  return 1;
}

int WriteDia(MtflHandle metafile, int charset, EdiDia& dia, unsigned long r) {
  const char category[] = {dia.category, '\0'};
  const char format[] = {dia.format, '\0'};
  auto report = [&](int n) { return n == 655 ? EdiFail(n, dia.id, r) : EdiFail(n, r); };
  return EdiWriteBlock(
      metafile, EdiBlockDIA, dia.id, {654, 655, 666, 667}, report, [&](MtflBlock* b) {
        return (EdiAddFieldA("LAB", dia.code, b) || EdiFail(656, r)) &&
               (EdiAddFieldT("DEF", &dia.definition, charset, b) || EdiFail(657, r)) &&
               (EdiAddFieldT("ORI", &dia.source, charset, b) || EdiFail(658, r)) &&
               (EdiAddFieldA("CAT", category, b) || EdiFail(659, r)) &&
               (EdiAddFieldA("TYP", format, b) || EdiFail(660, r)) &&
               (EdiAddFieldT("UNI", &dia.unit, charset, b) || EdiFail(661, r)) &&
               AddPrecodedFields(dia, charset, r, b);
      });
}

int WriteDir(MtflHandle metafile, int charset, const EdiDir& dir, unsigned long r) {
  const char category[] = {dir.category, '\0'};
  auto report = [&](int n) { return n == 670 ? EdiFail(n, dir.id, r) : EdiFail(n, r); };
  return EdiWriteBlock(
      metafile, EdiBlockDIR, dir.id, {669, 670, 675, 676}, report, [&](MtflBlock* b) {
        return (EdiAddFieldA("LAB", dir.code, b) || EdiFail(671, r)) &&
               (EdiAddFieldT("DEF", &dir.definition, charset, b) || EdiFail(672, r)) &&
               (EdiAddFieldT("ORI", &dir.source, charset, b) || EdiFail(673, r)) &&
               (EdiAddFieldA("CAT", category, b) || EdiFail(674, r));
      });
}

// DID blocks, then DIA, then DIR, each list in assignment order.
int WriteBlocks(EdiDicSubset* subset, int charset) {
  const MtflHandle metafile = subset->head.metafile;
  for (uint32_t r = 1; r <= static_cast<uint32_t>(subset->did.count); ++r) {
    EdiDid did{};
    PileGet(&subset->did, r, &did);
    if (!WriteDid(metafile, charset, did, r)) return 0;
  }
  for (uint32_t r = 1; r <= static_cast<uint32_t>(subset->dia.count); ++r) {
    EdiDia dia{};
    PileGet(&subset->dia, r, &dia);
    if (!WriteDia(metafile, charset, dia, r)) return 0;
  }
  for (uint32_t r = 1; r <= static_cast<uint32_t>(subset->dir.count); ++r) {
    EdiDir dir{};
    PileGet(&subset->dir, r, &dir);
    if (!WriteDir(metafile, charset, dir, r)) return 0;
  }
  return 1;
}

}  // namespace

int EdiCreateDicSubset(const char* name, const char* id, const char* lotName, int charset,
                       EdiDicSubset* subset) {
  const char* n = EdiShow(name);
  switch (EdiCheckSubsetArgs(name, id, lotName, charset)) {
    case EdiSubsetDone: break;
    case EdiSubsetNoExchange: return EdiFail(632);
    case EdiSubsetBadName: return EdiFail(633, n);
    case EdiSubsetBadId: return EdiFail(634, n, EdiShow(id));
    case EdiSubsetBadCharset: return EdiFail(635, n);
    default: return EdiFail(636, n, EdiShow(lotName));
  }
  MtflHandle metafile = 0;
  std::string file;
  switch (EdiMakeSubsetFile(name, lotName, "DIC", charset, false, &metafile, &file)) {
    case EdiSubsetDone: break;
    case EdiSubsetNoMetafile: return EdiFail(637, n, file.c_str());
    default: return EdiFail(638, n, file.c_str());
  }
  EdiDicCodes* codes = new (std::nothrow) EdiDicCodes;
  if (codes == nullptr) {
    EdiAbandonSubsetFile(&metafile);
    return EdiFail(638, n, file.c_str());
  }
  *subset = EdiDicSubset{};
  subset->codes = codes;
  EdiFillSubsetHead(metafile, name, id, &subset->head);
  PileInit(&subset->did, sizeof(EdiDid));
  PileInit(&subset->dia, sizeof(EdiDia));
  PileInit(&subset->dir, sizeof(EdiDir));
  return 1;
}

int EdiCreateDid(const char* id, EdiDid* did) {
  if (!EdiHasExchange()) return EdiFail(679);
  if (!EdiCheckIdentifier(id)) return EdiFail(680, EdiShow(id));
  *did = EdiDid{};
  did->id = EdiCopyText(id);
  return 1;
}

int EdiSetDidValues(const char* code, const char* definition, int definitionCharset,
                    const char* source, int sourceCharset, EdiDid* did) {
  if (!EdiHasExchange()) return EdiFail(687);
  if (did->id == nullptr) return EdiFail(688);
  if (did->code != nullptr) return EdiFail(689);
  if (did->definition.text != nullptr) return EdiFail(690);
  if (did->source.text != nullptr) return EdiFail(691);
  if (!IsCode(code, EdiCodeObject)) return EdiFail(692, EdiShow(code));
  if (!CharsetFits(definition, definitionCharset)) return EdiFail(693);
  if (!CharsetFits(source, sourceCharset)) return EdiFail(694);
  did->code = EdiCopyText(code);
  did->definition = CopyGiven(definition, definitionCharset);
  did->source = CopyGiven(source, sourceCharset);
  return 1;
}

int EdiAssignDidToDic(EdiDid* did, EdiDicSubset* subset) {
  if (!EdiHasExchange()) return EdiFail(681);
  if (subset->head.id == nullptr) return EdiFail(682);
  if (did->id == nullptr) return EdiFail(683);
  if (did->code == nullptr) return EdiFail(684);
  if (!Assign<EdiDid, EdiFreeDid>(did, &subset->did, subset->codes->did)) return EdiFail(686);
  return 1;
}

int EdiCreateDia(const char* id, EdiDia* dia) {
  if (!EdiHasExchange()) return EdiFail(695);
  if (!EdiCheckIdentifier(id)) return EdiFail(696, EdiShow(id));
  *dia = EdiDia{};
  dia->id = EdiCopyText(id);
  dia->category = '?';
  dia->format = '?';
  PileInit(&dia->values, sizeof(EdiPrecodedValue));
  return 1;
}

int EdiSetDiaValues(const char* code, const char* definition, int definitionCharset,
                    const char* source, int sourceCharset, char category, char format,
                    EdiDia* dia) {
  if (!EdiHasExchange()) return EdiFail(705);
  if (dia->id == nullptr) return EdiFail(706);
  if (dia->code != nullptr) return EdiFail(707);
  if (dia->definition.text != nullptr) return EdiFail(708);
  if (dia->source.text != nullptr) return EdiFail(709);
  if (dia->category != '?') return EdiFail(710);
  if (dia->format != '?') return EdiFail(711);
  if (!IsCode(code, EdiCodeAttribute)) return EdiFail(712, EdiShow(code));
  if (!CharsetFits(definition, definitionCharset)) return EdiFail(713);
  if (!CharsetFits(source, sourceCharset)) return EdiFail(714);
  if (!EdiCheckCategory(category)) return EdiFail(715, category);
  if (!IsFormat(format)) return EdiFail(716, format);
  dia->code = EdiCopyText(code);
  dia->definition = CopyGiven(definition, definitionCharset);
  dia->source = CopyGiven(source, sourceCharset);
  dia->category = category;
  dia->format = format;
  return 1;
}

int EdiSetDiaUnit(const char* unit, int charset, EdiDia* dia) {
  if (!EdiHasExchange()) return EdiFail(717);
  if (dia->id == nullptr) return EdiFail(718);
  if (dia->code == nullptr) return EdiFail(719);
  if (dia->category == '?') return EdiFail(720);
  if (dia->format == '?') return EdiFail(721);
  if (std::strchr("EINR", dia->format) == nullptr) return EdiFail(722);
  if (dia->unit.text != nullptr) return EdiFail(723);
  if (unit == nullptr || !EdiCheckUnit(unit)) return EdiFail(724, EdiShow(unit));
  if (!EdiCharsetIsValid(charset)) return EdiFail(725);
  dia->unit = EdiText{EdiCopyText(unit), charset};
  return 1;
}

int EdiAddDiaPrecodedValue(const char* code, const char* description, int charset, EdiDia* dia) {
  if (!EdiHasExchange()) return EdiFail(726);
  if (dia->id == nullptr) return EdiFail(727);
  if (dia->code == nullptr) return EdiFail(728);
  if (dia->category == '?') return EdiFail(729);
  if (dia->format == '?') return EdiFail(730);
  if (dia->format != 'A') return EdiFail(731);
  if (!EdiCheckIdentifier(code)) return EdiFail(732, EdiShow(code));
  if (!EdiCharsetIsValid(charset)) return EdiFail(733);
  EdiPrecodedValue value{EdiCopyText(code), EdiCopyText(description), charset};
  if (PilePush(&dia->values, &value) == 0) {
    EdiFree(value.code);
    EdiFree(value.description);
    return EdiFail(734);
  }
  return 1;
}

int EdiAssignDiaToDic(EdiDia* dia, EdiDicSubset* subset) {
  if (!EdiHasExchange()) return EdiFail(697);
  if (subset->head.id == nullptr) return EdiFail(698);
  if (dia->id == nullptr) return EdiFail(699);
  if (dia->code == nullptr) return EdiFail(700);
  if (dia->category == '?') return EdiFail(701);
  if (dia->format == '?') return EdiFail(702);
  if (!Assign<EdiDia, EdiFreeDia>(dia, &subset->dia, subset->codes->dia)) return EdiFail(704);
  return 1;
}

int EdiCreateDir(const char* id, EdiDir* dir) {
  if (!EdiHasExchange()) return EdiFail(735);
  if (!EdiCheckIdentifier(id)) return EdiFail(736, EdiShow(id));
  *dir = EdiDir{};
  dir->id = EdiCopyText(id);
  dir->category = '?';
  return 1;
}

int EdiSetDirValues(const char* code, const char* definition, int definitionCharset,
                    const char* source, int sourceCharset, char category, EdiDir* dir) {
  if (!EdiHasExchange()) return EdiFail(744);
  if (dir->id == nullptr) return EdiFail(745);
  if (dir->code != nullptr) return EdiFail(746);
  if (dir->definition.text != nullptr) return EdiFail(747);
  if (dir->source.text != nullptr) return EdiFail(748);
  if (dir->category != '?') return EdiFail(749);
  if (!IsCode(code, EdiCodeRelation)) return EdiFail(750, EdiShow(code));
  if (!CharsetFits(definition, definitionCharset)) return EdiFail(751);
  if (!CharsetFits(source, sourceCharset)) return EdiFail(752);
  if (!EdiCheckCategory(category)) return EdiFail(753, category);
  dir->code = EdiCopyText(code);
  dir->definition = CopyGiven(definition, definitionCharset);
  dir->source = CopyGiven(source, sourceCharset);
  dir->category = category;
  return 1;
}

int EdiAssignDirToDic(EdiDir* dir, EdiDicSubset* subset) {
  if (!EdiHasExchange()) return EdiFail(737);
  if (subset->head.id == nullptr) return EdiFail(738);
  if (dir->id == nullptr) return EdiFail(739);
  if (dir->code == nullptr) return EdiFail(740);
  if (dir->category == '?') return EdiFail(741);
  if (!Assign<EdiDir, EdiFreeDir>(dir, &subset->dir, subset->codes->dir)) return EdiFail(743);
  return 1;
}

int EdiInsertDicSubset(EdiDicSubset* subset, EdiLot* lot) {
  if (!EdiHasExchange()) return EdiFail(639);
  if (lot->id == nullptr) return EdiFail(640);
  if (lot->hasDic) return EdiFail(641);
  if (subset->head.id == nullptr) return EdiFail(642);
  int charset = 0;
  switch (EdiOpenSubsetFile(&subset->head.metafile, &charset)) {
    case EdiFileDone: break;
    case EdiFileOpen: return EdiFail(643);
    default: return EdiFail(644);
  }
  if (!WriteBlocks(subset, charset)) {
    EdiAbandonSubsetFile(&subset->head.metafile);
    return 0;
  }
  switch (EdiFinishSubsetFile(&subset->head.metafile)) {
    case EdiFileDone: break;
    case EdiFileClose: return EdiFail(677);
    default: return EdiFail(678);
  }
  lot->dic = *subset;
  lot->hasDic = 1;
  *subset = EdiDicSubset{};
  return 1;
}

void EdiFreeDid(EdiDid* did) {
  EdiFree(did->id);
  EdiFree(did->code);
  EdiFreeText(&did->definition);
  EdiFreeText(&did->source);
  *did = EdiDid{};
}

void EdiFreeDia(EdiDia* dia) {
  EdiPrecodedValue value{};
  while (PilePopFront(&dia->values, &value) >= 0) {
    EdiFree(value.code);
    EdiFree(value.description);
  }
  EdiFree(dia->id);
  EdiFree(dia->code);
  EdiFreeText(&dia->definition);
  EdiFreeText(&dia->source);
  EdiFreeText(&dia->unit);
  *dia = EdiDia{};
}

void EdiFreeDir(EdiDir* dir) {
  EdiFree(dir->id);
  EdiFree(dir->code);
  EdiFreeText(&dir->definition);
  EdiFreeText(&dir->source);
  *dir = EdiDir{};
}

void EdiFreeDicSubset(EdiDicSubset* subset) {
  if (subset->head.id == nullptr) return;
  EdiDid did{};
  while (PilePopFront(&subset->did, &did) >= 0) EdiFreeDid(&did);
  EdiDia dia{};
  while (PilePopFront(&subset->dia, &dia) >= 0) EdiFreeDia(&dia);
  EdiDir dir{};
  while (PilePopFront(&subset->dir, &dir) >= 0) EdiFreeDir(&dir);
  delete subset->codes;
  EdiFree(subset->head.id);
  *subset = EdiDicSubset{};
}
