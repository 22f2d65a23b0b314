// A relation record is passed over without a message whenever the model has nothing to translate
// it to; only inconsistencies of the lot itself (an object that failed, a name the model does not
// know) are reported.
#include "translator/aerelation.h"

#include <algorithm>
#include <string>

#include "translator/aeelement.h"
#include "translator/aemodel.h"
#include "translator/aespill.h"
#include "translator/aestate.h"

namespace {

// What an operand's messages and checks need.
struct Operand {
  int field;        // 20 or 21
  int unreadable;   // the number cannot be read
  int notDone;      // its object was met but not translated
  int noClassCode;  // its entry holds no component code
};

constexpr Operand kFirst{kFedFieldFirst, 633, 635, 636};
constexpr Operand kSecond{kFedFieldSecond, 637, 639, 640};

// The outcome of reading one operand.
enum class Found { Yes, PassOver, Failed };

Found ReadOperand(FedRecord& record, int kind, const Operand& operand, AeIdEntry& entry,
                  std::string& objectId) {
  int32_t n = 0;
  if (AeFieldInt(record, kind, operand.field, n) != 0) {
    AeLogError(operand.unreadable);
    return Found::Failed;
  }
  const std::string key = AeNumber(n);
  if (AeIdTableGet(key.c_str(), &entry) != 0)
    return AeScratchFailed() ? Found::Failed : Found::PassOver;
  objectId = AeJoin({"Objet", key});
  // Listed by a REPRESPA link but of a component the model does not translate.
  if (entry.done != '1' && entry.classCode[0] == '\0') return Found::PassOver;
  if (entry.done != '1') {
    AeLogError(operand.notDone, {objectId});
    return Found::Failed;
  }
  if (entry.classCode[0] == '\0') {
    AeLogError(operand.noClassCode);
    return Found::Failed;
  }
  if (ParFindCompo(entry.classCode, ParTheModel().compos) == nullptr ||
      AeFindEquivCo(entry.classCode) == nullptr)
    return Found::PassOver;
  return Found::Yes;
}

// The relation name of a kinds 11 to 15 record without the blanks that pad it.
int RelationName(FedRecord& record, int kind, std::string& name) {
  const int field = kind == kFedSplRelat    ? kFedFieldRelation
                    : kind == kFedRelNonDef ? kFedFieldValue
                                            : kFedFieldGraph;
  if (FedGetField(record, kind, field, name) != 0) return AeFail(641);
  const auto first = name.find_first_not_of(' ');
  if (first == std::string::npos)
    name.clear();
  else
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
  return 0;
}

std::string RltFile() { return SesArgs().fedBase + ".RLT"; }

// A relation the model defines, named by the record between objects of other components than
// its definition joins, is reported and passed over: true then.
bool Mistyped(const FedRecord& record, const std::string& name, const AeIdEntry& a,
              const AeIdEntry& b) {
  const auto& relas = ParTheModel().relas;
  const auto named =
      std::find_if(relas.begin(), relas.end(), [&](const ParRela& r) { return r.name == name; });
  if (named == relas.end()) return false;
  std::vector<std::string> ends;
  for (const std::vector<std::string>& group : named->groups) {
    if (group.size() < 2) continue;
    if ((group[0] == a.classCode && group[1] == b.classCode) ||
        (group[0] == b.classCode && group[1] == a.classCode))
      return false;
    if (ends.empty()) ends = {group[0], group[1]};
  }
  if (ends.empty()) return false;
  AeLogError(756, {RltFile(), std::to_string(record.line), name, ends[0], ends[1],
                   AeNumber(record.first), a.classCode, AeNumber(record.second), b.classCode});
  AePassedOver();
  return true;
}

// The product relation of the record, null when the record is passed over; 1 when it was passed
// over with a message, -1 after a failure's message.
int ProductRelation(FedRecord& record, int kind, const AeIdEntry& a, const AeIdEntry& b,
                    ParRela*& relation) {
  relation = nullptr;
  if (kind == kFedFilsPere) {
    int count = 0;
    relation = AeFindHierarchy(a.classCode, b.classCode, count);
    if (count <= 1) return 0;
    AeLogError(200, {b.classCode, std::to_string(count), a.classCode});
    return 1;
  }
  const std::vector<ParRela*> candidates = AeFindRelations(kind, a.classCode, b.classCode);
  std::string name;
  if (RelationName(record, kind, name) != 0) return -1;
  if (!name.empty() && Mistyped(record, name, a, b)) return 1;
  if (candidates.empty()) return 0;
  if (name.empty()) {
    relation = candidates.front();
    return 0;
  }
  const auto chosen = std::find_if(candidates.begin(), candidates.end(),
                                   [&](const ParRela* r) { return r->name == name; });
  if (chosen == candidates.end()) return AeFail(643);
  relation = *chosen;
  return 0;
}

// The subset of an object's feature: its topology subset, or the spatial subset.
int ObjectSubset(const AeIdEntry& entry, const std::string& objectId, const std::string& aId,
                 const std::string& bId, EdiVecSubset* spatial, EdiVecSubset*& subset) {
  if (entry.subset == 0) {
    subset = spatial;
    return 0;
  }
  if (entry.subset < 1 || entry.subset > ParTheModel().general.nbSeTopo)
    return AeFail(645, {aId, bId});
  subset = AeTopSubset(entry.subset);
  if (subset == nullptr) return AeFail(461, {objectId});
  return 0;
}

bool HasGroup(const ParRela& relation, auto matches) {
  return std::any_of(relation.groups.begin(), relation.groups.end(), matches);
}

}  // namespace

ParEquivCo* AeFindEquivCo(std::string_view component) {
  for (ParEquivCo& equiv : ParTheModel().equivCos)
    if (equiv.compoCode == component) return &equiv;
  return nullptr;
}

ParEquivRr* AeFindEquivRr(std::string_view relation) {
  for (ParEquivRr& equiv : ParTheModel().equivRrs)
    if (equiv.relaName == relation) return &equiv;
  return nullptr;
}

ParRela* AeFindHierarchy(std::string_view child, std::string_view parent, int& count) {
  ParRela* found = nullptr;
  count = 0;
  for (ParRela& relation : ParTheModel().relas) {
    if (relation.kind != "HIE") continue;
    if (!HasGroup(relation, [&](const std::vector<std::string>& group) {
          return !group.empty() && group.front() == parent &&
                 std::find(group.begin() + 1, group.end(), child) != group.end();
        }))
      continue;
    if (++count == 1) found = &relation;
  }
  return count == 1 ? found : nullptr;
}

std::vector<ParRela*> AeFindRelations(int kind, std::string_view a, std::string_view b) {
  std::vector<ParRela*> found;
  if (kind < kFedSplRelat || kind > kFedRelNonDef) return found;
  const char* word = kind == kFedSplRelat    ? "RLS"
                     : kind == kFedGraphDbs  ? "SDB"
                     : kind == kFedRelNonDef ? "RHM"
                                             : "SOR";
  for (ParRela& relation : ParTheModel().relas) {
    if (relation.kind != word) continue;
    if (HasGroup(relation, [&](const std::vector<std::string>& group) {
          return group.size() >= 2 &&
                 ((group[0] == a && group[1] == b) || (group[0] == b && group[1] == a));
        }))
      found.push_back(&relation);
  }
  return found;
}

int AeRelation(FedRecord& record, int kind, EdiVecSubset* spatial) {
  AeIdEntry a, b;
  std::string aId, bId;
  // An object left out because the model does not translate it takes its relations with it.
  switch (ReadOperand(record, kind, kFirst, a, aId)) {
    case Found::Failed: return -1;
    case Found::PassOver: AeModelUnmappedEnd(); return 0;
    case Found::Yes: break;
  }
  switch (ReadOperand(record, kind, kSecond, b, bId)) {
    case Found::Failed: return -1;
    case Found::PassOver: AeModelUnmappedEnd(); return 0;
    case Found::Yes: break;
  }
  ParRela* relation = nullptr;
  const int found = ProductRelation(record, kind, a, b, relation);
  if (found != 0) return found < 0 ? -1 : 0;
  ParEquivRr* equiv = relation == nullptr ? nullptr : AeFindEquivRr(relation->name);
  if (equiv == nullptr) {
    AeModelUnmappedRelation(kind, a.classCode, b.classCode);
    return 0;
  }
  AeRelationEnd first{aId}, second{bId};
  if (ObjectSubset(a, aId, aId, bId, spatial, first.subset) != 0 ||
      ObjectSubset(b, bId, aId, bId, spatial, second.subset) != 0)
    return -1;
  // The element written twice would be two blocks of one identifier.
  const bool construction = equiv->relse == nullptr;
  const bool parentFirst = kind == kFedFilsPere || construction;
  const std::string target =
      construction ? (equiv->relco != nullptr ? equiv->relco->name : "") : equiv->relse->name;
  if (!AeRelationFirstTime(target, construction, parentFirst ? record.second : record.first,
                           parentFirst ? record.first : record.second)) {
    AeLogError(758, {RltFile(), std::to_string(record.line), relation->name, AeNumber(record.first),
                     AeNumber(record.second)});
    return 0;
  }
  if (AeRelationLink(kind, *equiv, first, second) != 0) return AeFail(644, {aId, bId});
  return 0;
}

int AeRelationLink(int kind, ParEquivRr& equiv, const AeRelationEnd& a, const AeRelationEnd& b) {
  const bool parentFirst = kind == kFedFilsPere;
  const AeRelationEnd& first = parentFirst ? b : a;
  const AeRelationEnd& second = parentFirst ? a : b;
  std::string id, scd;
  int scdType = 0;
  if (equiv.relse != nullptr) {
    if (equiv.relse->name.empty()) return AeFail(646);
    id = AeJoin({"Rel", equiv.relse->name, first.id, second.id});
    scd = equiv.relse->name;
    scdType = EdiBlockASS;
  } else if (equiv.relco != nullptr) {
    if (equiv.relco->name.empty()) return AeFail(648);
    id = AeJoin({"Comp", equiv.relco->name, b.id, a.id});
    scd = equiv.relco->name;
    scdType = EdiBlockREL;
  } else {
    return AeFail(642);
  }
  AeElement link;
  if (!EdiCreateElement(id.c_str(), EdiElementLNK, link.get())) return AeFail(650, {id});
  if (!EdiSetElementScdRef(AeLot(), kAeScdSubsetId, scdType, scd.c_str(), link.get()))
    return AeFail(651, {id});
  for (const AeRelationEnd* end : {&first, &second})
    if (!EdiAddElementComponent(AeLot(), end->subset->head.id, EdiBlockFEA, end->id.c_str(), '?',
                                link.get()))
      return AeFail(652, {end->id, id});
  if (!EdiAssignElementToVec(link.get(), first.subset)) return AeFail(653, {id});
  if (equiv.relse != nullptr)
    ++equiv.relse->mark;
  else
    ++equiv.relco->mark;
  if (equiv.rela != nullptr) ++equiv.rela->mark;
  return 0;
}
