// The exchange that the independent reader checks, built through the library alone: exchange
// "E1", lot "LOT001" (GEO, GEN and the subsets of buildertest::Exchange), a nomenclature of two
// object types and two attributes, a schema, a topological VEC subset "T1" (a node, a closed
// arc, the face it bounds, a parcel on that face) and a spatial VEC subset "S1" (a boundary
// stone on its node). The QAL subset receives nothing and disappears on insertion.
#pragma once

#include <string>

#include "edigeo/edigeo.h"
#include "tests/edigeo/builder_testing.h"

namespace gdaltest {

// 76 bytes in 8859-1: longer than one record, so its field takes a TEX and a NEX record.
inline const char* const ParcelName =
    "Parcelle cadastrale du lieu-dit Les Pr\xE9s de l'\xC9glise, en bordure du ruisseau";
inline const double ParcelArea = 10000.25;

struct Reference {
  const char* subset;
  int type;
  const char* block;
};

inline bool Dictionary(buildertest::Exchange& x) {
  EdiDid parcel{};
  EdiDid stone{};
  EdiDia name{};
  EdiDia area{};
  return EdiCreateDid("ID_N_OBJ_PARCELLE", &parcel) &&
         EdiSetDidValues("I_1_1_0", "Parcelle", EdiCharsetIrv, "Cadastre", EdiCharsetIrv,
                         &parcel) &&
         EdiAssignDidToDic(&parcel, &x.dic) && EdiCreateDid("ID_N_OBJ_BORNE", &stone) &&
         EdiSetDidValues("E_4_1_0", "Borne", EdiCharsetIrv, "Cadastre", EdiCharsetIrv, &stone) &&
         EdiAssignDidToDic(&stone, &x.dic) && EdiCreateDia("ID_N_ATT_NOM", &name) &&
         EdiSetDiaValues("NOM", "Nom", EdiCharsetIrv, "", 0, 'G', 'T', &name) &&
         EdiAssignDiaToDic(&name, &x.dic) && EdiCreateDia("ID_N_ATT_SURF", &area) &&
         EdiSetDiaValues("SURF", "Surface", EdiCharsetIrv, "", 0, 'G', 'R', &area) &&
         EdiAssignDiaToDic(&area, &x.dic);
}

inline bool Obj(const char* id, const char* did, int kind, bool attributes,
                buildertest::Exchange& x) {
  EdiObj obj{};
  return EdiCreateObj(id, &obj) &&
         EdiSetObjValues("LOT_001", "DIC_01", EdiBlockDID, did, kind, &obj) &&
         (!attributes ||
          (EdiAddObjAttributeRef("LOT_001", "SCD_01", EdiBlockATT, "ID_S_ATT_NOM", &obj) &&
           EdiAddObjAttributeRef("LOT_001", "SCD_01", EdiBlockATT, "ID_S_ATT_SURF", &obj))) &&
         EdiAssignObjToScd(&obj, &x.scd);
}

inline bool Pge(const char* id, int nature, buildertest::Exchange& x) {
  EdiPge pge{};
  return EdiCreatePge(id, &pge) && EdiSetPgeNature(nature, &pge) && EdiAssignPgeToScd(&pge, &x.scd);
}

inline bool Att(const char* id, char format, const char* dia, uint32_t digits, uint32_t decimals,
                buildertest::Exchange& x) {
  EdiAtt att{};
  return EdiCreateAtt(id, format, &att) &&
         EdiSetAttValues("LOT_001", "DIC_01", EdiBlockDIA, dia, digits, decimals, 0, &att) &&
         EdiAssignAttToScd(&att, &x.scd);
}

// A REL between two SCD descriptors, the first with occurrence `first`.
inline bool Rel(const char* id, int kind, int32_t minimum, Reference a, int32_t first, Reference b,
                buildertest::Exchange& x) {
  EdiRel rel{};
  return EdiCreateRel(id, &rel) && EdiSetRelValues(kind, minimum, 0, &rel) &&
         EdiAddRelObjectRef("LOT_001", "SCD_01", a.type, a.block, first, &rel) &&
         EdiAddRelObjectRef("LOT_001", "SCD_01", b.type, b.block, 0, &rel) &&
         EdiAssignRelToScd(&rel, &x.scd);
}

inline bool Schema(buildertest::Exchange& x) {
  const Reference face{"SCD_01", EdiBlockPGE, "ID_S_PRI_FAC"};
  const Reference arc{"SCD_01", EdiBlockPGE, "ID_S_PRI_ARC"};
  const Reference node{"SCD_01", EdiBlockPGE, "ID_S_PRI_NOD"};
  return Obj("PARCELLE_id", "ID_N_OBJ_PARCELLE", 4, true, x) &&
         Obj("BORNE_id", "ID_N_OBJ_BORNE", 2, false, x) && Pge("ID_S_PRI_NOD", 1, x) &&
         Pge("ID_S_PRI_ARC", 2, x) && Pge("ID_S_PRI_FAC", 3, x) &&
         Att("ID_S_ATT_NOM", 'T', "ID_N_ATT_NOM", 256, 0, x) &&
         Att("ID_S_ATT_SURF", 'R', "ID_N_ATT_SURF", 12, 2, x) &&
         Rel("ID_S_RCO_FAC_GCHE", 6, 0, arc, 0, face, x) &&
         Rel("ID_S_RCO_PARCELLE", 2, 1, {"SCD_01", EdiBlockOBJ, "PARCELLE_id"}, 1, face, x) &&
         Rel("ID_S_RCO_BORNE", 2, 1, {"SCD_01", EdiBlockOBJ, "BORNE_id"}, 1, node, x);
}

inline bool Element(const char* id, int type, Reference scd, EdiElement* e) {
  return EdiCreateElement(id, type, e) &&
         EdiSetElementScdRef("LOT_001", scd.subset, scd.type, scd.block, e);
}

inline bool Node(const char* id, EdiPoint point, EdiVecSubset* vec) {
  EdiElement e{};
  return Element(id, EdiElementPNO, {"SCD_01", EdiBlockPGE, "ID_S_PRI_NOD"}, &e) &&
         EdiSetElementNodeType(1, &e) && EdiAddElementPoint(&point, &e) &&
         EdiAssignElementToVec(&e, vec);
}

// A link from `from` to `to`, both in VEC subset `subset`.
inline bool Link(const char* id, const char* rel, const char* subset, int fromType,
                 const char* from, int toType, const char* to, EdiVecSubset* vec) {
  EdiElement e{};
  return Element(id, EdiElementLNK, {"SCD_01", EdiBlockREL, rel}, &e) &&
         EdiAddElementComponent("LOT_001", subset, fromType, from, '?', &e) &&
         EdiAddElementComponent("LOT_001", subset, toType, to, '?', &e) &&
         EdiAssignElementToVec(&e, vec);
}

inline bool Topology(EdiVecSubset* vec) {
  const EdiPoint ring[] = {{600100, 120100, 0},
                           {600200, 120100, 0},
                           {600200, 120200, 0},
                           {600100, 120200, 0},
                           {600100, 120100, 0}};
  EdiElement arc{};
  bool done = Node("N_1", ring[0], vec) &&
              Element("A_1", EdiElementPAR, {"SCD_01", EdiBlockPGE, "ID_S_PRI_ARC"}, &arc);
  for (const EdiPoint& point : ring) done = done && EdiAddElementPoint(&point, &arc);
  EdiElement face{};
  EdiElement parcel{};
  return done && EdiAssignElementToVec(&arc, vec) &&
         Element("F_1", EdiElementPFE, {"SCD_01", EdiBlockPGE, "ID_S_PRI_FAC"}, &face) &&
         EdiAssignElementToVec(&face, vec) &&
         Element("PARCELLE_1", EdiElementFEA, {"SCD_01", EdiBlockOBJ, "PARCELLE_id"}, &parcel) &&
         EdiAddElementAttributeT("LOT_001", "SCD_01", "ID_S_ATT_NOM", ParcelName, EdiCharset8859_1,
                                 &parcel) &&
         EdiAddElementAttributeR("LOT_001", "SCD_01", "ID_S_ATT_SURF", ParcelArea, 2, &parcel) &&
         EdiAssignElementToVec(&parcel, vec) &&
         Link("L_1", "ID_S_RCO_PARCELLE", "VEC_T1", EdiBlockFEA, "PARCELLE_1", EdiBlockPFE, "F_1",
              vec) &&
         Link("L_2", "ID_S_RCO_FAC_GCHE", "VEC_T1", EdiBlockPAR, "A_1", EdiBlockPFE, "F_1", vec);
}

inline bool Spatial(EdiVecSubset* vec) {
  EdiElement stone{};
  return Node("N_2", {600150, 120150, 0}, vec) &&
         Element("BORNE_1", EdiElementFEA, {"SCD_01", EdiBlockOBJ, "BORNE_id"}, &stone) &&
         EdiAssignElementToVec(&stone, vec) &&
         Link("L_3", "ID_S_RCO_BORNE", "VEC_S1", EdiBlockFEA, "BORNE_1", EdiBlockPNO, "N_2", vec);
}

// Builds and closes the whole exchange in the working directory.
inline bool BuildExchange() {
  buildertest::Exchange x;
  EdiQalSubset qal{};
  EdiVecSubset topology{};
  EdiVecSubset spatial{};
  bool done = x.Start() && x.FillGeo() && x.FillGen() && Dictionary(x) && Schema(x) &&
              EdiCreateQalSubset("QA", "QAL_01", "LOT001", EdiCharsetIrv, 2, 2, &qal) &&
              EdiCreateVecSubset("T1", "VEC_T1", "LOT001", EdiCharsetIrv, 2, 2, 2, &topology) &&
              EdiCreateVecSubset("S1", "VEC_S1", "LOT001", EdiCharsetIrv, 2, 2, 2, &spatial) &&
              x.InsertSubsets() && Topology(&topology) && Spatial(&spatial) &&
              EdiInsertQalSubset(&qal, &x.lot) && EdiInsertVecSubset(&topology, &x.lot) &&
              EdiInsertVecSubset(&spatial, &x.lot) && EdiInsertLot(&x.lot, &x.exchange) &&
              EdiCloseExchange(&x.exchange);
  EdiFreeQalSubset(&qal);
  EdiFreeVecSubset(&topology);
  EdiFreeVecSubset(&spatial);
  return done;
}

}  // namespace gdaltest
