// SCD subset: creation, and at insertion the file with one block per descriptor, OBJ first,
// then PGE, ATT, ASS and REL, each list in assignment order. Cardinalities and occurrence
// counts are kept signed as given, but an N field holds no sign: a negative one is refused
// when written rather than wrapped into a large count.
#include "edigeo/ediscd.h"

#include <string>

#include "edigeo/ediexchange.h"
#include "edigeo/edimsg.h"
#include "edigeo/ediref.h"
#include "edigeo/edisubset.h"
#include "edigeo/edisyntax.h"

namespace {

const char* const ObjKinds[] = {"CPX", "PCT", "LIN", "ARE"};
const char* const PgeNatures[] = {"NOD", "ARC", "FAC"};
const char* const RelKinds[] = {"ICO", "IDB", "IDR", "IND", "FND", "LPO", "RPO", "ILI", "BET"};

int AddCount(const char* code, int32_t value, MtflBlock* b) {
  return value >= 0 && EdiAddFieldN(code, static_cast<uint32_t>(value), b);
}

// Message numbers of one block kind; the list fields' messages print the entry's rank first.
struct BlockMessages {
  EdiBlockSteps steps;
  int aac, aap, qac, qap;
  int scc, scp, occ;
};

// AAC with its AAP fields, then QAC with its QAP fields.
int AddRefLists(Pile* attributes, Pile* qualities, const BlockMessages& m, unsigned long r,
                MtflBlock* b) {
  auto count = [](Pile* list) { return static_cast<uint32_t>(list->count); };
  return (EdiAddFieldN("AAC", count(attributes), b) || EdiFail(m.aac, r)) &&
         EdiAddReferenceFields("AAP", attributes, b,
                               [&](unsigned long e) { return EdiFail(m.aap, e, r); }) &&
         (EdiAddFieldN("QAC", count(qualities), b) || EdiFail(m.qac, r)) &&
         EdiAddReferenceFields("QAP", qualities, b,
                               [&](unsigned long e) { return EdiFail(m.qap, e, r); });
}

// SCC, then SCP and OCC for each object reference.
int AddObjectRefs(Pile* objects, const BlockMessages& m, unsigned long r, MtflBlock* b) {
  auto count = static_cast<uint32_t>(objects->count);
  if (!EdiAddFieldN("SCC", count, b)) return EdiFail(m.scc, r);
  for (uint32_t e = 1; e <= count; ++e) {
    EdiObjectRef entry{};
    PileGet(objects, e, &entry);
    if (!EdiAddFieldP("SCP", &entry.reference, b))
      return EdiFail(m.scp, static_cast<unsigned long>(e), r);
    if (!AddCount("OCC", entry.occurrences, b))
      return EdiFail(m.occ, static_cast<unsigned long>(e), r);
  }
  return 1;
}

// Writes every descriptor of `list` (records of type T) with `fields`.
template <typename T, typename Fields>
int WriteList(MtflHandle metafile, int type, Pile* list, const EdiBlockSteps& steps,
              Fields fields) {
  for (uint32_t rank = 1; rank <= static_cast<uint32_t>(list->count); ++rank) {
    T d{};
    PileGet(list, rank, &d);
    const unsigned long r = rank;
    auto report = [&](int n) { return n == steps.id ? EdiFail(n, d.id, r) : EdiFail(n, r); };
    if (!EdiWriteBlock(metafile, type, d.id, steps, report,
                       [&](MtflBlock* b) { return fields(d, r, b); }))
      return 0;
  }
  return 1;
}

const BlockMessages Obj{{768, 769, 778, 779}, 772, 774, 775, 777, 0, 0, 0};
const BlockMessages Pge{{781, 782, 790, 791}, 784, 786, 787, 789, 0, 0, 0};
const BlockMessages Att{{793, 794, 802, 803}, 0, 0, 0, 0, 0, 0, 0};
const BlockMessages Ass{{805, 806, 820, 821}, 814, 816, 817, 819, 810, 812, 813};
const BlockMessages Rel{{823, 824, 838, 839}, 832, 834, 835, 837, 828, 830, 831};

int WriteBlocks(EdiScdSubset* s) {
  const MtflHandle f = s->head.metafile;
  return WriteList<EdiObj>(
             f, EdiBlockOBJ, &s->obj, Obj.steps,
             [](EdiObj& d, unsigned long r, MtflBlock* b) {
               return (EdiAddFieldP("DIP", &d.dictionary, b) || EdiFail(770, r)) &&
                      (EdiAddFieldA("KND", ObjKinds[d.kind - 1], b) || EdiFail(771, r)) &&
                      AddRefLists(&d.attributes, &d.qualities, Obj, r, b);
             }) &&
         WriteList<EdiPge>(
             f, EdiBlockPGE, &s->pge, Pge.steps,
             [](EdiPge& d, unsigned long r, MtflBlock* b) {
               return (EdiAddFieldA("KND", PgeNatures[d.nature - 1], b) || EdiFail(783, r)) &&
                      (EdiAddFieldN("AAC", 0, b) || EdiFail(Pge.aac, r)) &&
                      (EdiAddFieldN("QAC", 0, b) || EdiFail(Pge.qac, r));
             }) &&
         WriteList<EdiAtt>(
             f, EdiBlockATT, &s->att, Att.steps,
             [](EdiAtt& d, unsigned long r, MtflBlock* b) {
               const bool real = d.format == 'R' || d.format == 'E';
               return (EdiAddFieldP("DIP", &d.dictionary, b) || EdiFail(795, r)) &&
                      (EdiAddFieldN("CAN", d.maxDigits, b) || EdiFail(796, r)) &&
                      (!real || EdiAddFieldN("CAD", d.decimals, b) || EdiFail(797, r)) &&
                      (d.format != 'E' || EdiAddFieldN("CAE", d.exponentDigits, b) ||
                       EdiFail(798, r)) &&
                      (EdiAddEmptyField("UNI", 'T', b) || EdiFail(799, r)) &&
                      (EdiAddEmptyField("AV1", d.format, b) || EdiFail(800, r)) &&
                      (EdiAddEmptyField("AV2", d.format, b) || EdiFail(801, r));
             }) &&
         WriteList<EdiAss>(f, EdiBlockASS, &s->ass, Ass.steps,
                           [](EdiAss& d, unsigned long r, MtflBlock* b) {
                             return (EdiAddFieldP("DIP", &d.dictionary, b) || EdiFail(807, r)) &&
                                    (AddCount("CA1", d.minimum, b) || EdiFail(808, r)) &&
                                    (AddCount("CA2", d.maximum, b) || EdiFail(809, r)) &&
                                    AddObjectRefs(&d.objects, Ass, r, b) &&
                                    AddRefLists(&d.attributes, &d.qualities, Ass, r, b);
                           }) &&
         WriteList<EdiRel>(
             f, EdiBlockREL, &s->rel, Rel.steps, [](EdiRel& d, unsigned long r, MtflBlock* b) {
               return (EdiAddFieldA("KND", RelKinds[d.kind - 1], b) || EdiFail(825, r)) &&
                      (AddCount("CA1", d.minimum, b) || EdiFail(826, r)) &&
                      (AddCount("CA2", d.maximum, b) || EdiFail(827, r)) &&
                      AddObjectRefs(&d.objects, Rel, r, b) &&
                      AddRefLists(&d.attributes, &d.qualities, Rel, r, b);
             });
}

template <typename T>
void FreeList(Pile* list, void (*release)(T*)) {
  T d{};
  while (PilePopFront(list, &d) >= 0) release(&d);
}

}  // namespace

int EdiCreateScdSubset(const char* name, const char* id, const char* lotName, int charset,
                       EdiScdSubset* subset) {
  const char* n = EdiShow(name);
  switch (EdiCheckSubsetArgs(name, id, lotName, charset)) {
    case EdiSubsetDone: break;
    case EdiSubsetNoExchange: return EdiFail(754);
    case EdiSubsetBadName: return EdiFail(755, n);
    case EdiSubsetBadId: return EdiFail(756, n, EdiShow(id));
    case EdiSubsetBadCharset: return EdiFail(757, n);
    default: return EdiFail(758, n, EdiShow(lotName));
  }
  MtflHandle metafile = 0;
  std::string file;
  switch (EdiMakeSubsetFile(name, lotName, "SCD", charset, false, &metafile, &file)) {
    case EdiSubsetDone: break;
    case EdiSubsetNoMetafile: return EdiFail(759, n, file.c_str());
    default: return EdiFail(760, n, file.c_str());
  }
  *subset = EdiScdSubset{};
  EdiFillSubsetHead(metafile, name, id, &subset->head);
  PileInit(&subset->obj, sizeof(EdiObj));
  PileInit(&subset->pge, sizeof(EdiPge));
  PileInit(&subset->att, sizeof(EdiAtt));
  PileInit(&subset->ass, sizeof(EdiAss));
  PileInit(&subset->rel, sizeof(EdiRel));
  return 1;
}

int EdiInsertScdSubset(EdiScdSubset* subset, EdiLot* lot) {
  if (!EdiHasExchange()) return EdiFail(761);
  if (lot->id == nullptr) return EdiFail(762);
  if (lot->hasScd) return EdiFail(763);
  if (subset->head.id == nullptr) return EdiFail(764);
  int charset = 0;
  switch (EdiOpenSubsetFile(&subset->head.metafile, &charset)) {
    case EdiFileDone: break;
    case EdiFileOpen: return EdiFail(765);
    default: return EdiFail(766);
  }
  if (!WriteBlocks(subset)) {
    EdiAbandonSubsetFile(&subset->head.metafile);
    return 0;
  }
  switch (EdiFinishSubsetFile(&subset->head.metafile)) {
    case EdiFileDone: break;
    case EdiFileClose: return EdiFail(840);
    default: return EdiFail(841);
  }
  lot->scd = *subset;
  lot->hasScd = 1;
  *subset = EdiScdSubset{};
  return 1;
}

void EdiFreeScdSubset(EdiScdSubset* subset) {
  if (subset->head.id == nullptr) return;
  FreeList(&subset->obj, EdiFreeObj);
  FreeList(&subset->pge, EdiFreePge);
  FreeList(&subset->att, EdiFreeAtt);
  FreeList(&subset->ass, EdiFreeAss);
  FreeList(&subset->rel, EdiFreeRel);
  EdiFree(subset->head.id);
  *subset = EdiScdSubset{};
}
