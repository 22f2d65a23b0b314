// The schema stage of the FED to EDIGeO direction: DID, DIA and DIR descriptors into the DIC
// subset, OBJ, ATT, ASS, REL and PGE descriptors into the SCD subset and QLI blocks into the QAL
// subset, in the order the steps run.
#include "translator/aeschema.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "translator/aerepr.h"
#include "translator/aestate.h"

namespace {

constexpr const char* kSource = "CNIG";
constexpr const char* kTextClass = "Z_1_2_2";

struct TextAttribute {
  const char* code;
  char format;
  uint32_t can, cad, cae;
};

// The attributes of a text object, in the order its OBJ lists them.
constexpr TextAttribute kTextAttributes[] = {
    {"FON", 'T', 256, 0, 0}, {"HEI", 'R', 32, 3, 0}, {"TYU", 'A', 10, 0, 0}, {"CEF", 'R', 32, 3, 3},
    {"CSP", 'R', 32, 3, 0},  {"DI1", 'R', 32, 3, 0}, {"DI2", 'R', 32, 3, 0}, {"DI3", 'R', 32, 3, 0},
    {"DI4", 'R', 32, 3, 0},  {"TPA", 'A', 10, 0, 0}, {"HTA", 'A', 10, 0, 0}, {"VTA", 'A', 10, 0, 0},
    {"ATR", 'P', 256, 0, 0},
};

struct TopologyRelation {
  const char* name;
  const char* kind;
  int32_t minimum, maximum;
  const char* first;
  int32_t firstOccurrences;
  const char* second;
  int32_t secondOccurrences;
};

constexpr TopologyRelation kTopologyRelations[] = {
    {"FAC_GCHE", "LPO", 0, 0, "ID_S_PRI_ARC", 0, "ID_S_PRI_FAC", 0},
    {"FAC_DRTE", "RPO", 0, 0, "ID_S_PRI_ARC", 0, "ID_S_PRI_FAC", 0},
    {"NOD_INI", "IND", 0, 1, "ID_S_PRI_ARC", 0, "ID_S_PRI_NOD", 1},
    {"NOD_FIN", "FND", 0, 1, "ID_S_PRI_ARC", 0, "ID_S_PRI_NOD", 1},
    {"NOD_INCLUS_DANS", "ILI", 0, 0, "ID_S_PRI_NOD", 0, "ID_S_PRI_FAC", 0},
    {"NOD_APPT_A", "BET", 0, 0, "ID_S_PRI_NOD", 0, "ID_S_PRI_ARC", 0},
};

int WordNumber(std::string_view word, std::initializer_list<std::string_view> words) {
  int number = 1;
  for (std::string_view w : words) {
    if (w == word) return number;
    ++number;
  }
  return 0;
}

// A definition text of the model: absent gives an empty text in the metafile's charset.
struct Definition {
  const char* text;
  int charset;
};
Definition DefinitionOf(const std::string& text) {
  if (ParIsAbsent(text)) return {"", 0};
  return {text.c_str(), EdiCharsetByName("8859-1")};
}

char Category(const std::string& category) { return category.empty() ? '?' : category[0]; }

bool ReadUnsigned(const std::string& text, unsigned long* value) {
  return std::sscanf(text.c_str(), "%lu", value) == 1;
}

bool ReadSigned(const std::string& text, long* value) {
  return std::sscanf(text.c_str(), "%ld", value) == 1;
}

// A quality text: absent or empty gives an empty text without charset.
const char* QualityText(const std::string& text) { return ParIsAbsent(text) ? "" : text.c_str(); }
int QualityCharset(const char* text) { return text[0] == '\0' ? 0 : AeIrv(); }

// The block type of a data-model element named in a quality's list, from the kind the
// parameter check gave it.
int ElementType(const ParQuali& quali, std::size_t index) {
  const int type = index < quali.kinds.size() ? EdiBlockTypeByName(quali.kinds[index].c_str()) : 0;
  return type != 0 ? type : EdiBlockASS;
}

int AddDid(const std::string& id, const char* code, Definition definition, EdiDicSubset* dic) {
  AeRecord<EdiDid, EdiFreeDid> did;
  if (!EdiCreateDid(id.c_str(), did.get())) return AeFail(253, {id});
  if (!EdiSetDidValues(code, definition.text, definition.charset, kSource, AeIrv(), did.get()))
    return AeFail(254, {id});
  if (!EdiAssignDidToDic(did.get(), dic)) return AeFail(255, {id});
  return 0;
}

int AddDir(const std::string& id, const char* code, Definition definition, char category,
           EdiDicSubset* dic) {
  AeRecord<EdiDir, EdiFreeDir> dir;
  if (!EdiCreateDir(id.c_str(), dir.get())) return AeFail(283, {id});
  if (!EdiSetDirValues(code, definition.text, definition.charset, kSource, AeIrv(), category,
                       dir.get()))
    return AeFail(284, {id});
  if (!EdiAssignDirToDic(dir.get(), dic)) return AeFail(285, {id});
  return 0;
}

int AddObjAttribute(const std::string& name, EdiObj* obj) {
  if (!EdiAddObjAttributeRef(AeLot(), kAeScdSubsetId, EdiBlockATT, name.c_str(), obj))
    return AeFail(259, {name, obj->id});
  return 0;
}

// The two coordinate attributes that a "TAS" correspondence of a located data item feeds.
int AddCoordinateAttributes(const ParObjet& objet, const std::string& name, EdiObj* obj) {
  ParEquivCo* equiv = AeFindEquivCoByObject(objet.name);
  if (equiv == nullptr) return 0;
  const ParEquivCoAttr* data = AeFindEquivData(name, *equiv);
  if (data == nullptr || data->sourceKind != "TAS" || data->data == nullptr) return 0;
  if (data->data->kind != "GRP" && data->data->kind != "GRL") return 0;
  if (data->sources[0] == nullptr || data->sources[1] == nullptr) return 0;
  for (int k = 0; k < 2; ++k)
    if (AddObjAttribute(data->sources[k]->name, obj) != 0) return -1;
  return 0;
}

// The construction relation that ties an object type to its primitive.
int AddObjectRelation(const ParObjet& objet, EdiScdSubset* scd) {
  const int kind = AeObjectKindNumber(objet.kind);
  const char* primitive = kind == 2 ? "ID_S_PRI_NOD" : kind == 3 ? "ID_S_PRI_ARC" : "ID_S_PRI_FAC";
  const std::string id = AeJoin({"ID_S_RCO", objet.name});
  AeRecord<EdiRel, EdiFreeRel> rel;
  if (!EdiCreateRel(id.c_str(), rel.get())) return AeFail(273, {id});
  if (!EdiSetRelValues(kind == 3 ? AeRelationKindNumber("IDR") : AeRelationKindNumber("IDB"), 1, 0,
                       rel.get()))
    return AeFail(274, {id});
  if (!EdiAddRelObjectRef(AeLot(), kAeScdSubsetId, EdiBlockOBJ, objet.name.c_str(), 1, rel.get()))
    return AeFail(275, {objet.name, id, objet.name});
  if (!EdiAddRelObjectRef(AeLot(), kAeScdSubsetId, EdiBlockPGE, primitive, 0, rel.get()))
    return AeFail(275, {primitive, id, objet.name});
  if (!EdiAssignRelToScd(rel.get(), scd)) return AeFail(279, {id});
  return 0;
}

int BuildObject(ParObjet& objet, EdiDicSubset* dic, EdiScdSubset* scd) {
  const std::string didId = AeJoin({"ID_N_OBJ", objet.code});
  if (AddDid(didId, objet.code.c_str(), DefinitionOf(objet.text), dic) != 0) return -1;
  const std::string& id = objet.name;
  AeRecord<EdiObj, EdiFreeObj> obj;
  if (!EdiCreateObj(id.c_str(), obj.get())) return AeFail(256, {id});
  if (!EdiSetObjValues(AeLot(), kAeDicSubsetId, EdiBlockDID, didId.c_str(),
                       AeObjectKindNumber(objet.kind), obj.get()))
    return AeFail(257, {id});
  for (const std::string& name : objet.attributes)
    if (AddObjAttribute(name, obj.get()) != 0) return -1;
  for (const std::string& name : objet.attributes)
    if (AddCoordinateAttributes(objet, name, obj.get()) != 0) return -1;
  for (const std::string& name : objet.qualities)
    if (!EdiAddObjQualityRef(AeLot(), kAeQalSubsetId, EdiBlockQLI, name.c_str(), obj.get()))
      return AeFail(271, {name, id});
  if (!EdiAssignObjToScd(obj.get(), scd)) return AeFail(272, {id});
  if (objet.kind != "CPX" && AddObjectRelation(objet, scd) != 0) return -1;
  objet.mark = 0;
  return 0;
}

int AddTextAttribute(const TextAttribute& row, EdiDicSubset* dic, EdiScdSubset* scd) {
  const std::string diaId = AeJoin({"ID_N_ATT", row.code});
  AeRecord<EdiDia, EdiFreeDia> dia;
  if (!EdiCreateDia(diaId.c_str(), dia.get())) return AeFail(264, {diaId});
  if (!EdiSetDiaValues(row.code, "", 0, kSource, AeIrv(), 'G', row.format, dia.get()))
    return AeFail(265, {diaId});
  if (!EdiAssignDiaToDic(dia.get(), dic)) return AeFail(267, {diaId});
  const std::string attId = AeJoin({"ID_S_ATT", row.code});
  AeRecord<EdiAtt, EdiFreeAtt> att;
  if (!EdiCreateAtt(attId.c_str(), row.format, att.get())) return AeFail(268, {attId});
  if (!EdiSetAttValues(AeLot(), kAeDicSubsetId, EdiBlockDIA, diaId.c_str(), row.can, row.cad,
                       row.cae, att.get()))
    return AeFail(269, {attId});
  if (!EdiAssignAttToScd(att.get(), scd)) return AeFail(270, {attId});
  return 0;
}

int AddTextObjectType(const std::string& objId, EdiScdSubset* scd) {
  const std::string didId = AeJoin({"ID_N_OBJ", kTextClass});
  AeRecord<EdiObj, EdiFreeObj> obj;
  if (!EdiCreateObj(objId.c_str(), obj.get())) return AeFail(256, {objId});
  if (!EdiSetObjValues(AeLot(), kAeDicSubsetId, EdiBlockDID, didId.c_str(),
                       AeObjectKindNumber("PCT"), obj.get()))
    return AeFail(257, {objId});
  for (const TextAttribute& row : kTextAttributes)
    if (AddObjAttribute(AeJoin({"ID_S_ATT", row.code}), obj.get()) != 0) return -1;
  if (!EdiAssignObjToScd(obj.get(), scd)) return AeFail(272, {objId});
  return 0;
}

int AddTextRelation(const std::string& objId, EdiScdSubset* scd) {
  const std::string id = AeJoin({"ID_S_RCO", kTextClass});
  AeRecord<EdiRel, EdiFreeRel> rel;
  if (!EdiCreateRel(id.c_str(), rel.get())) return AeFail(273, {id});
  if (!EdiSetRelValues(AeRelationKindNumber("IDB"), 1, 0, rel.get())) return AeFail(274, {id});
  if (!EdiAddRelObjectRef(AeLot(), kAeScdSubsetId, EdiBlockOBJ, objId.c_str(), 1, rel.get()))
    return AeFail(275, {objId, id, objId});
  if (!EdiAddRelObjectRef(AeLot(), kAeScdSubsetId, EdiBlockPGE, "ID_S_PRI_NOD", 0, rel.get()))
    return AeFail(275, {"ID_S_PRI_NOD", id, objId});
  if (!EdiAssignRelToScd(rel.get(), scd)) return AeFail(279, {id});
  return 0;
}

int AddLabelAssociation(const std::string& objId, const std::vector<const ParObjet*>& labelled,
                        EdiScdSubset* scd) {
  const std::string dirId = AeJoin({"ID_N_REL", "IWW"});
  const std::string id = AeJoin({"IS_S_REL", "IWW"});
  AeRecord<EdiAss, EdiFreeAss> ass;
  if (!EdiCreateAss(id.c_str(), ass.get())) return AeFail(287, {id});
  if (!EdiSetAssValues(AeLot(), kAeDicSubsetId, EdiBlockDIR, dirId.c_str(), 0, 0, ass.get()))
    return AeFail(288, {id});
  if (!EdiAddAssObjectRef(AeLot(), kAeScdSubsetId, EdiBlockOBJ, objId.c_str(), 1, ass.get()))
    return AeFail(289, {objId, id});
  for (const ParObjet* objet : labelled)
    if (!EdiAddAssObjectRef(AeLot(), kAeScdSubsetId, EdiBlockOBJ, objet->name.c_str(), 0,
                            ass.get()))
      return AeFail(289, {objet->name, id});
  if (!EdiAssignAssToScd(ass.get(), scd)) return AeFail(291, {id});
  return 0;
}

bool HasTextLabel(const ParEquivCo& equiv) {
  for (const ParEquivCoAttr& data : equiv.attrs)
    if (data.sourceKind == "TAG") return true;
  return false;
}

// Cardinalities of a relation item, then its objects with their occurrence counts, its
// attributes and its qualities, added through the caller's builder calls.
template <typename Item, typename Record, typename AddObject, typename AddRef>
int AddRelationMembers(const Item& item, Record* record, AddObject addObject, AddRef addAttribute,
                       AddRef addQuality) {
  const std::string& id = item.name;
  for (const ParMember& member : item.members) {
    unsigned long occurrences = 0;
    if (!ReadUnsigned(member.number, &occurrences)) return AeFail(299, {member.name, id});
    if (!addObject(AeLot(), kAeScdSubsetId, EdiBlockOBJ, member.name.c_str(),
                   static_cast<int32_t>(occurrences), record))
      return AeFail(289, {member.name, id});
  }
  for (const std::string& name : item.attributes)
    if (!addAttribute(AeLot(), kAeScdSubsetId, EdiBlockATT, name.c_str(), record))
      return AeFail(301, {id});
  for (const std::string& name : item.qualities)
    if (!addQuality(AeLot(), kAeQalSubsetId, EdiBlockQLI, name.c_str(), record))
      return AeFail(302, {id});
  return 0;
}

int ReadCardinalities(const std::string& id, const std::string& minimumText,
                      const std::string& maximumText, int32_t* minimum, int32_t* maximum) {
  unsigned long value = 0;
  if (!ReadUnsigned(minimumText, &value)) return AeFail(297, {id});
  *minimum = static_cast<int32_t>(value);
  if (!ReadUnsigned(maximumText, &value)) return AeFail(298, {id});
  *maximum = static_cast<int32_t>(value);
  return 0;
}

int BuildSemanticRelation(ParRelse& relse, EdiDicSubset* dic, EdiScdSubset* scd) {
  const std::string dirId = AeJoin({"ID_N_REL", relse.ident});
  if (AddDir(dirId, relse.ident.c_str(), DefinitionOf(relse.text), Category(relse.category), dic) !=
      0)
    return -1;
  const std::string& id = relse.name;
  AeRecord<EdiAss, EdiFreeAss> ass;
  if (!EdiCreateAss(id.c_str(), ass.get())) return AeFail(287, {id});
  int32_t minimum = 0, maximum = 0;
  if (ReadCardinalities(id, relse.minimum, relse.maximum, &minimum, &maximum) != 0) return -1;
  if (!EdiSetAssValues(AeLot(), kAeDicSubsetId, EdiBlockDIR, dirId.c_str(), minimum, maximum,
                       ass.get()))
    return AeFail(288, {id});
  if (AddRelationMembers(relse, ass.get(), EdiAddAssObjectRef, EdiAddAssAttributeRef,
                         EdiAddAssQualityRef) != 0)
    return -1;
  if (!EdiAssignAssToScd(ass.get(), scd)) return AeFail(291, {id});
  relse.mark = 0;
  return 0;
}

int BuildConstructionRelation(ParRelco& relco, EdiScdSubset* scd) {
  const std::string& id = relco.name;
  AeRecord<EdiRel, EdiFreeRel> rel;
  if (!EdiCreateRel(id.c_str(), rel.get())) return AeFail(287, {id});
  int32_t minimum = 0, maximum = 0;
  if (ReadCardinalities(id, relco.minimum, relco.maximum, &minimum, &maximum) != 0) return -1;
  if (!EdiSetRelValues(AeRelationKindNumber(relco.kind), minimum, maximum, rel.get()))
    return AeFail(288, {id});
  if (AddRelationMembers(relco, rel.get(), EdiAddRelObjectRef, EdiAddRelAttributeRef,
                         EdiAddRelQualityRef) != 0)
    return -1;
  if (!EdiAssignRelToScd(rel.get(), scd)) return AeFail(291, {id});
  relco.mark = 0;
  return 0;
}

// The counts of an attribute type by its format: E takes three, R two, the others one.
bool AttributeCounts(const ParAttri& attri, char format, uint32_t counts[3]) {
  const std::string* texts[] = {&attri.width, &attri.decimals, &attri.expWidth};
  const int used = format == 'E' ? 3 : format == 'R' ? 2 : 1;
  for (int k = 0; k < 3; ++k) {
    long value = 0;
    if (k < used && !ReadSigned(*texts[k], &value)) return false;
    counts[k] = k < used ? static_cast<uint32_t>(value) : 0;
  }
  return true;
}

int BuildAttribute(ParAttri& attri, EdiDicSubset* dic, EdiScdSubset* scd) {
  const char format = AeFormatLetter(attri);
  const std::string diaId = AeJoin({"ID_N_ATT", attri.ident});
  AeRecord<EdiDia, EdiFreeDia> dia;
  if (!EdiCreateDia(diaId.c_str(), dia.get())) return AeFail(264, {diaId});
  const Definition definition = DefinitionOf(attri.text);
  if (!EdiSetDiaValues(attri.ident.c_str(), definition.text, definition.charset, kSource, AeIrv(),
                       Category(attri.category), format, dia.get()))
    return AeFail(265, {diaId});
  if (!ParIsAbsent(attri.unit) && !EdiSetDiaUnit(attri.unit.c_str(), AeIrv(), dia.get()))
    return AeFail(266, {diaId});
  for (std::size_t k = 0; k < attri.codes.size() && k < attri.labels.size(); ++k)
    if (!EdiAddDiaPrecodedValue(attri.codes[k].c_str(), attri.labels[k].c_str(), AeJeuCharset(),
                                dia.get()))
      return AeFail(294, {attri.labels[k], diaId});
  if (!EdiAssignDiaToDic(dia.get(), dic)) return AeFail(267, {diaId});

  const std::string& id = attri.name;
  AeRecord<EdiAtt, EdiFreeAtt> att;
  if (!EdiCreateAtt(id.c_str(), format, att.get())) return AeFail(268, {id});
  uint32_t counts[3] = {0, 0, 0};
  if (!AttributeCounts(attri, format, counts) ||
      !EdiSetAttValues(AeLot(), kAeDicSubsetId, EdiBlockDIA, diaId.c_str(), counts[0], counts[1],
                       counts[2], att.get()))
    return AeFail(269, {id});
  if (!EdiAssignAttToScd(att.get(), scd)) return AeFail(270, {id});
  attri.mark = 0;
  return 0;
}

int BuildQuality(const ParQuali& quali, EdiQalSubset* qal) {
  const std::string& id = quali.name;
  AeRecord<EdiQli, EdiFreeQli> qli;
  if (!EdiCreateQli(id.c_str(), qli.get())) return AeFail(307, {id});
  const char* texts[4];
  for (int k = 0; k < 4; ++k) texts[k] = QualityText(quali.texts[k]);
  if (!EdiSetQliValues(texts[0], QualityCharset(texts[0]), texts[1], QualityCharset(texts[1]),
                       texts[2], QualityCharset(texts[2]), texts[3], QualityCharset(texts[3]),
                       qli.get()))
    return AeFail(308, {id});
  for (std::size_t k = 0; k < quali.names.size(); ++k)
    if (!EdiAddQliMcdRef(AeLot(), kAeScdSubsetId, ElementType(quali, k), quali.names[k].c_str(),
                         qli.get()))
      return AeFail(309, {quali.names[k], id});
  if (!EdiAssignQliToQal(qli.get(), qal)) return AeFail(310, {id});
  return 0;
}

}  // namespace

int AeRelationKindNumber(std::string_view word) {
  return WordNumber(word, {"ICO", "IDB", "IDR", "IND", "FND", "LPO", "RPO", "ILI", "BET"});
}

int AePrimitiveNature(std::string_view word) { return WordNumber(word, {"NOD", "ARC", "FAC"}); }

int AeObjectKindNumber(std::string_view word) {
  return WordNumber(word, {"CPX", "PCT", "LIN", "ARE"});
}

ParEquivCo* AeFindEquivCoByObject(std::string_view objectName) {
  for (ParEquivCo& equiv : ParTheModel().equivCos)
    if (equiv.objetName == objectName) return &equiv;
  return nullptr;
}

int AeBuildObjects(EdiDicSubset* dic, EdiScdSubset* scd) {
  ParModel& model = ParTheModel();
  if (model.objets.empty()) return AeFail(249);
  for (ParObjet& objet : model.objets)
    if (BuildObject(objet, dic, scd) != 0) return -1;
  return 0;
}

int AeBuildTextClass(EdiDicSubset* dic, EdiScdSubset* scd) {
  ParModel& model = ParTheModel();
  if (model.equivCos.empty()) return AeFail(280);
  std::vector<const ParObjet*> labelled;
  for (const ParEquivCo& equiv : model.equivCos)
    if (HasTextLabel(equiv) && equiv.objet != nullptr) labelled.push_back(equiv.objet);
  if (labelled.empty()) return 0;

  if (AddDid(AeJoin({"ID_N_OBJ", kTextClass}), kTextClass, {"", 0}, dic) != 0) return -1;
  const std::string objId = AeJoin({"ID_S_OBJ", kTextClass});
  if (AddTextObjectType(objId, scd) != 0) return -1;
  for (const TextAttribute& row : kTextAttributes)
    if (AddTextAttribute(row, dic, scd) != 0) return -1;
  if (AddTextRelation(objId, scd) != 0) return -1;
  if (AddDir(AeJoin({"ID_N_REL", "IWW"}), "IWW", {"", 0}, 'G', dic) != 0) return -1;
  return AddLabelAssociation(objId, labelled, scd);
}

int AeBuildAttributes(EdiDicSubset* dic, EdiScdSubset* scd) {
  for (ParAttri& attri : ParTheModel().attris)
    if (BuildAttribute(attri, dic, scd) != 0) return -1;
  return 0;
}

int AeBuildSemanticRelations(EdiDicSubset* dic, EdiScdSubset* scd) {
  for (ParRelse& relse : ParTheModel().relses)
    if (BuildSemanticRelation(relse, dic, scd) != 0) return -1;
  return 0;
}

int AeBuildTopologySchema(EdiScdSubset* scd) {
  for (const char* nature : {"NOD", "ARC", "FAC"}) {
    const std::string id = AeJoin({"ID_S_PRI", nature});
    AeRecord<EdiPge, EdiFreePge> pge;
    if (!EdiCreatePge(id.c_str(), pge.get())) return AeFail(303, {id});
    if (!EdiSetPgeNature(AePrimitiveNature(nature), pge.get())) return AeFail(304, {id});
    if (!EdiAssignPgeToScd(pge.get(), scd)) return AeFail(305, {id});
  }
  for (const TopologyRelation& row : kTopologyRelations) {
    const std::string id = AeJoin({"ID_S_RCO", row.name});
    AeRecord<EdiRel, EdiFreeRel> rel;
    if (!EdiCreateRel(id.c_str(), rel.get())) return AeFail(287, {id});
    if (!EdiSetRelValues(AeRelationKindNumber(row.kind), row.minimum, row.maximum, rel.get()))
      return AeFail(288, {id});
    if (!EdiAddRelObjectRef(AeLot(), kAeScdSubsetId, EdiBlockPGE, row.first, row.firstOccurrences,
                            rel.get()))
      return AeFail(289, {row.first, id});
    if (!EdiAddRelObjectRef(AeLot(), kAeScdSubsetId, EdiBlockPGE, row.second, row.secondOccurrences,
                            rel.get()))
      return AeFail(289, {row.second, id});
    if (!EdiAssignRelToScd(rel.get(), scd)) return AeFail(291, {id});
  }
  return 0;
}

int AeBuildConstructionRelations(EdiScdSubset* scd) {
  for (ParRelco& relco : ParTheModel().relcos)
    if (BuildConstructionRelation(relco, scd) != 0) return -1;
  return 0;
}

int AeBuildQualities(EdiQalSubset* qal) {
  for (const ParQuali& quali : ParTheModel().qualis)
    if (BuildQuality(quali, qal) != 0) return -1;
  return 0;
}

int AeBuildSchema(EdiDicSubset* dic, EdiScdSubset* scd, EdiQalSubset* qal) {
  if (AeBuildObjects(dic, scd) != 0) return AeFail(243);
  if (AeBuildTextClass(dic, scd) != 0) return AeFail(244);
  if (AeBuildAttributes(dic, scd) != 0) return AeFail(245);
  if (AeBuildSemanticRelations(dic, scd) != 0) return AeFail(246);
  if (AeBuildTopologySchema(scd) != 0) return AeFail(247);
  if (AeBuildConstructionRelations(scd) != 0) return AeFail(246);
  if (AeBuildQualities(qal) != 0) return AeFail(248);
  return 0;
}
