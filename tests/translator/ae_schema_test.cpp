// The schema stage of the FED to EDIGeO direction, on the rich parameter file of the reader's
// tests (every item kind, qualities, a complex object, value lists, E and R formats): the DIC,
// SCD and QAL blocks it writes, the fixed topology and text-class parts, and its failure codes.
#include <string>
#include <utility>
#include <vector>

#include "tests/translator/ae_run.h"
#include "translator/aeschema.h"
#include "translator/aestate.h"

namespace {
namespace ae_schema_test {

namespace {

using aetest::Block;
using aetest::Msg;
using Strings = std::vector<std::string>;

class Schema : public aetest::AeRun {
 protected:
  void SetUp() override {
    aetest::AeRun::SetUp();
    Write("t.par", aetest::Fixture("session/par/rich.par"));
    Write("FED1.TOP", "FIN\n");
    Write("FED2.TOP", "FIN\n");
  }

  // Stages 1 to 5 with the schema built; `prepare` may change the model first.
  int Build(int (*prepare)() = nullptr) {
    run_prepare_ = prepare;
    return RunAe([] {
      if (run_prepare_ != nullptr && run_prepare_() != 0) return 100;
      if (AeCreateSupport() != 0 || AeWriteGeodesy() != 0 || AeWriteExtent() != 0) return 101;
      AeRunState& s = AeState();
      const int built = AeBuildSchema(&s.dic, &s.scd, &s.qal);
      if (built != 0) return built;
      if (AeInsertModelSubsets() != 0) return 102;
      return EdiInsertQalSubset(&s.qal, &s.lot) ? 0 : 103;
    });
  }

  const Block& Get(const std::vector<Block>& blocks, const char* type, const std::string& id) {
    const Block* b = aetest::FindBlock(blocks, type, id);
    if (b == nullptr) {
      ADD_FAILURE() << "no " << type << " " << id;
      static const Block none;
      return none;
    }
    return *b;
  }

  static std::string Ref(const char* subset, const char* type, const std::string& id) {
    return std::string("LOT001;") + subset + ";" + type + ";" + id;
  }

  static inline int (*run_prepare_)() = nullptr;
};

TEST_F(Schema, ObjectTypesGetTheirDefinitionAndTheRelationToTheirPrimitive) {
  ASSERT_EQ(Build(), 0);
  const auto dic = Blocks("LOT001SE.DIC");
  const auto scd = Blocks("LOT001SE.SCD");
  struct Case {
    const char* name;
    const char* code;
    const char* kind;
    const char* relation;  // kind of ID_S_RCO_<name>, empty when none
    const char* primitive;
  };
  const Case cases[] = {
      {"TRONCON", "A_1_2_3", "LIN", "IDR", "ID_S_PRI_ARC"},
      {"SURFACE", "B_1_0_1", "ARE", "IDB", "ID_S_PRI_FAC"},
      {"POINT_E", "C_1_0_3", "PCT", "IDB", "ID_S_PRI_NOD"},
      {"ILOT", "D_1_0_1", "CPX", "", ""},
  };
  for (const Case& c : cases) {
    const std::string didId = std::string("ID_N_OBJ_") + c.code;
    const Block& did = Get(dic, "DID", didId);
    EXPECT_EQ(did.Field("LAB"), c.code);
    EXPECT_EQ(did.Field("ORI"), "CNIG");
    const Block& obj = Get(scd, "OBJ", c.name);
    EXPECT_EQ(obj.Field("DIP"), Ref("SeNM", "DID", didId));
    EXPECT_EQ(obj.Field("KND"), c.kind);
    const Block* rel = aetest::FindBlock(scd, "REL", std::string("ID_S_RCO_") + c.name);
    if (c.relation[0] == '\0') {
      EXPECT_EQ(rel, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(rel, nullptr) << c.name;
    EXPECT_EQ(rel->Field("KND"), c.relation);
    EXPECT_EQ(rel->Field("CA1"), "1");
    EXPECT_EQ(rel->Field("CA2"), "0");
    EXPECT_EQ(rel->All("SCP"),
              (Strings{Ref("SeSD", "OBJ", c.name), Ref("SeSD", "PGE", c.primitive)}));
    EXPECT_EQ(rel->All("OCC"), (Strings{"1", "0"}));
  }
  // A definition is in 8859-1; none gives an empty one in the file's own charset.
  EXPECT_EQ(Get(dic, "DID", "ID_N_OBJ_A_1_2_3").fields[1],
            (std::pair<std::string, std::string>{"TEX", "8859-1"}));
  EXPECT_EQ(Get(dic, "DID", "ID_N_OBJ_A_1_2_3").Field("DEF"), "Troncon");
  EXPECT_EQ(Get(dic, "DID", "ID_N_OBJ_D_1_0_1").Field("DEF"), "");
  EXPECT_EQ(Get(dic, "DID", "ID_N_OBJ_D_1_0_1").All("TEX"), Strings{});

  const Block& troncon = Get(scd, "OBJ", "TRONCON");
  EXPECT_EQ(troncon.All("AAP"),
            (Strings{Ref("SeSD", "ATT", "CODE_ATT"), Ref("SeSD", "ATT", "LARG_ATT"),
                     Ref("SeSD", "ATT", "NOM_ATT")}));
  EXPECT_EQ(troncon.All("QAP"), (Strings{Ref("SeQL", "QLI", "Q_GEOM")}));
}

TEST_F(Schema, AttributeCountsFollowTheFormat) {
  ASSERT_EQ(Build(), 0);
  const auto scd = Blocks("LOT001SE.SCD");
  struct Case {
    const char* name;
    const char* dia;
    const char* can;
    const char* cad;
    const char* cae;
  };
  const Case cases[] = {
      {"NOM_ATT", "ID_N_ATT_NOM_ID", "20", "<none>", "<none>"},
      {"LARG_ATT", "ID_N_ATT_LARG_ID", "8", "2", "<none>"},
      {"HAUT_ATT", "ID_N_ATT_HAUT_ID", "12", "3", "2"},
      {"PRECIS", "ID_N_ATT_PRECIS_ID", "5", "<none>", "<none>"},
  };
  for (const Case& c : cases) {
    const Block& att = Get(scd, "ATT", c.name);
    EXPECT_EQ(att.Field("DIP"), Ref("SeNM", "DIA", c.dia)) << c.name;
    EXPECT_EQ(att.Field("CAN"), c.can) << c.name;
    EXPECT_EQ(att.Field("CAD"), c.cad) << c.name;
    EXPECT_EQ(att.Field("CAE"), c.cae) << c.name;
  }
  const auto dic = Blocks("LOT001SE.DIC");
  const Block& larg = Get(dic, "DIA", "ID_N_ATT_LARG_ID");
  EXPECT_EQ(larg.Field("TYP"), "R");
  EXPECT_EQ(larg.Field("UNI"), "m");
  const Block& precis = Get(dic, "DIA", "ID_N_ATT_PRECIS_ID");
  EXPECT_EQ(precis.Field("CAT"), "P");
  EXPECT_EQ(precis.Field("UNI"), "");
  const Block& code = Get(dic, "DIA", "ID_N_ATT_CODE_ID");
  EXPECT_EQ(code.All("AVL"), (Strings{"1", "2"}));
  EXPECT_EQ(code.All("AVD"), (Strings{"Un", "Deux"}));
}

TEST_F(Schema, TextClassIsBuiltForTheLabelledObjectTypes) {
  ASSERT_EQ(Build(), 0);
  const auto dic = Blocks("LOT001SE.DIC");
  const auto scd = Blocks("LOT001SE.SCD");
  EXPECT_EQ(Get(dic, "DID", "ID_N_OBJ_Z_1_2_2").Field("LAB"), "Z_1_2_2");
  const Block& obj = Get(scd, "OBJ", "ID_S_OBJ_Z_1_2_2");
  EXPECT_EQ(obj.Field("KND"), "PCT");
  const Strings codes = {"FON", "HEI", "TYU", "CEF", "CSP", "DI1", "DI2",
                         "DI3", "DI4", "TPA", "HTA", "VTA", "ATR"};
  Strings refs;
  for (const std::string& code : codes) refs.push_back(Ref("SeSD", "ATT", "ID_S_ATT_" + code));
  EXPECT_EQ(obj.All("AAP"), refs);
  struct Row {
    const char* code;
    const char* type;
    const char* can;
    const char* cad;
    const char* cae;
  };
  const Row rows[] = {{"FON", "T", "256", "<none>", "<none>"},
                      {"HEI", "R", "32", "3", "<none>"},
                      {"TYU", "A", "10", "<none>", "<none>"},
                      {"CEF", "R", "32", "3", "<none>"},
                      {"ATR", "P", "256", "<none>", "<none>"}};
  for (const Row& r : rows) {
    const std::string code = r.code;
    EXPECT_EQ(Get(dic, "DIA", "ID_N_ATT_" + code).Field("TYP"), r.type) << code;
    const Block& att = Get(scd, "ATT", "ID_S_ATT_" + code);
    EXPECT_EQ(att.Field("CAN"), r.can) << code;
    EXPECT_EQ(att.Field("CAD"), r.cad) << code;
    EXPECT_EQ(att.Field("CAE"), r.cae) << code;
  }
  const Block& rel = Get(scd, "REL", "ID_S_RCO_Z_1_2_2");
  EXPECT_EQ(rel.Field("KND"), "IDB");
  EXPECT_EQ(rel.All("SCP"),
            (Strings{Ref("SeSD", "OBJ", "ID_S_OBJ_Z_1_2_2"), Ref("SeSD", "PGE", "ID_S_PRI_NOD")}));
  EXPECT_EQ(Get(dic, "DIR", "ID_N_REL_IWW").Field("CAT"), "G");
  // The labelled types in the order of their EQUIV_CO items: ENS, ROUTE, SYMB.
  const Block& ass = Get(scd, "ASS", "IS_S_REL_IWW");
  EXPECT_EQ(ass.Field("DIP"), Ref("SeNM", "DIR", "ID_N_REL_IWW"));
  EXPECT_EQ(ass.All("SCP"),
            (Strings{Ref("SeSD", "OBJ", "ID_S_OBJ_Z_1_2_2"), Ref("SeSD", "OBJ", "POINT_E"),
                     Ref("SeSD", "OBJ", "TRONCON"), Ref("SeSD", "OBJ", "SYMBOLE")}));
  EXPECT_EQ(ass.All("OCC"), (Strings{"1", "0", "0", "0"}));
}

TEST_F(Schema, WithoutTextLabelsThereIsNoTextClass) {
  ASSERT_EQ(Build([] {
              for (ParEquivCo& equiv : ParTheModel().equivCos) equiv.attrs.clear();
              return 0;
            }),
            0);
  for (const char* file : {"LOT001SE.DIC", "LOT001SE.SCD"}) {
    const std::string text = aetest::ReadFile(dir_ / file);
    EXPECT_EQ(text.find("Z_1_2_2"), std::string::npos) << file;
    EXPECT_EQ(text.find("IWW"), std::string::npos) << file;
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(Schema, CoordinateCorrespondenceAddsItsTwoAttributesToTheObjectType) {
  ASSERT_EQ(Build([] {
              ParModel& model = ParTheModel();
              ParEquivCo* zone = AeFindEquivCoByObject("SURFACE");
              if (zone == nullptr || zone->attrs.empty()) return 1;
              zone->attrs.front().sources[0] = ParFindAttri("LARG_ATT", model.attris);
              zone->attrs.front().sources[1] = ParFindAttri("HAUT_ATT", model.attris);
              return 0;
            }),
            0);
  const auto scd = Blocks("LOT001SE.SCD");
  EXPECT_EQ(Get(scd, "OBJ", "SURFACE").All("AAP"),
            (Strings{Ref("SeSD", "ATT", "NOM_ATT"), Ref("SeSD", "ATT", "LARG_ATT"),
                     Ref("SeSD", "ATT", "HAUT_ATT")}));
}

TEST_F(Schema, TopologyPrimitivesAndTheirSixRelations) {
  ASSERT_EQ(Build(), 0);
  const auto scd = Blocks("LOT001SE.SCD");
  EXPECT_EQ(Get(scd, "PGE", "ID_S_PRI_NOD").Field("KND"), "NOD");
  EXPECT_EQ(Get(scd, "PGE", "ID_S_PRI_ARC").Field("KND"), "ARC");
  EXPECT_EQ(Get(scd, "PGE", "ID_S_PRI_FAC").Field("KND"), "FAC");
  struct Row {
    const char* name;
    const char* kind;
    const char* max;
    const char* first;
    const char* second;
    const char* secondOcc;
  };
  const Row rows[] = {
      {"FAC_GCHE", "LPO", "0", "ID_S_PRI_ARC", "ID_S_PRI_FAC", "0"},
      {"FAC_DRTE", "RPO", "0", "ID_S_PRI_ARC", "ID_S_PRI_FAC", "0"},
      {"NOD_INI", "IND", "1", "ID_S_PRI_ARC", "ID_S_PRI_NOD", "1"},
      {"NOD_FIN", "FND", "1", "ID_S_PRI_ARC", "ID_S_PRI_NOD", "1"},
      {"NOD_INCLUS_DANS", "ILI", "0", "ID_S_PRI_NOD", "ID_S_PRI_FAC", "0"},
      {"NOD_APPT_A", "BET", "0", "ID_S_PRI_NOD", "ID_S_PRI_ARC", "0"},
  };
  for (const Row& r : rows) {
    const Block& rel = Get(scd, "REL", std::string("ID_S_RCO_") + r.name);
    EXPECT_EQ(rel.Field("KND"), r.kind) << r.name;
    EXPECT_EQ(rel.Field("CA1"), "0") << r.name;
    EXPECT_EQ(rel.Field("CA2"), r.max) << r.name;
    EXPECT_EQ(rel.All("SCP"), (Strings{Ref("SeSD", "PGE", r.first), Ref("SeSD", "PGE", r.second)}));
    EXPECT_EQ(rel.All("OCC"), (Strings{"0", r.secondOcc})) << r.name;
  }
}

TEST_F(Schema, RelationsCarryCardinalitiesMembersAndReferences) {
  ASSERT_EQ(Build(), 0);
  const auto dic = Blocks("LOT001SE.DIC");
  const auto scd = Blocks("LOT001SE.SCD");
  EXPECT_EQ(Get(dic, "DIR", "ID_N_REL_VOIS_ID").Field("LAB"), "VOIS_ID");
  const Block& vois = Get(scd, "ASS", "R_VOIS");
  EXPECT_EQ(vois.Field("DIP"), Ref("SeNM", "DIR", "ID_N_REL_VOIS_ID"));
  EXPECT_EQ(vois.Field("CA1"), "1");
  EXPECT_EQ(vois.Field("CA2"), "2");
  EXPECT_EQ(vois.All("SCP"),
            (Strings{Ref("SeSD", "OBJ", "TRONCON"), Ref("SeSD", "OBJ", "SURFACE")}));
  EXPECT_EQ(vois.All("OCC"), (Strings{"1", "2"}));
  EXPECT_EQ(vois.All("AAP"), (Strings{Ref("SeSD", "ATT", "PRECIS")}));
  EXPECT_EQ(Get(scd, "ASS", "R_DESC").All("QAP"), (Strings{Ref("SeQL", "QLI", "Q_GEOM")}));
  const Block& ilot = Get(scd, "REL", "C_ILOT");
  EXPECT_EQ(ilot.Field("KND"), "ICO");
  EXPECT_EQ(ilot.All("SCP"), (Strings{Ref("SeSD", "OBJ", "ILOT"), Ref("SeSD", "OBJ", "TRONCON"),
                                      Ref("SeSD", "OBJ", "SURFACE")}));
}

TEST_F(Schema, QualityNamesItsTextsAndTheModelElementsByKind) {
  ASSERT_EQ(Build(), 0);
  const auto qal = Blocks("LOT001SE.QAL");
  const Block& qli = Get(qal, "QLI", "Q_GEOM");
  EXPECT_EQ(qli.Field("SOU"), "Qualite");
  EXPECT_EQ(qli.Field("COL"), "Source");
  EXPECT_EQ(qli.Field("TRA"), "Date");
  EXPECT_EQ(qli.Field("HIS"), "Methode");
  EXPECT_EQ(qli.All("COP"), (Strings{Ref("SeSD", "REL", "C_ILOT"), Ref("SeSD", "ATT", "NOM_ATT"),
                                     Ref("SeSD", "ASS", "R_VOIS"), Ref("SeSD", "OBJ", "TRONCON")}));
}

TEST_F(Schema, BuildingResetsTheUseCounts) {
  ASSERT_EQ(RunAe([] {
              ParModel& model = ParTheModel();
              model.objets.front().mark = 4;
              model.attris.back().mark = 4;
              model.relses.front().mark = 4;
              model.relcos.front().mark = 4;
              if (AeCreateSupport() != 0) return 1;
              AeRunState& s = AeState();
              if (AeBuildSchema(&s.dic, &s.scd, &s.qal) != 0) return 2;
              const bool reset = model.objets.front().mark == 0 && model.attris.back().mark == 0 &&
                                 model.relses.front().mark == 0 && model.relcos.front().mark == 0;
              return reset ? 0 : 3;
            }),
            0);
}

TEST_F(Schema, FailuresEndWithTheCodeOfTheirStep) {
  struct Case {
    int (*prepare)();
    Strings errors;
  };
  const Case cases[] = {
      {[] {
         ParTheModel().equivCos.clear();
         return 0;
       },
       {Msg(280), Msg(244)}},
      {[] {
         ParTheModel().objets.clear();
         return 0;
       },
       {Msg(249), Msg(243)}},
      // The construction relations share the code of the semantic ones.
      {[] {
         ParTheModel().relcos.front().minimum = std::string(1, 'x');
         return 0;
       },
       {Msg(297, {"C_ILOT"}), Msg(246)}},
      {[] {
         ParTheModel().relses.front().members.front().number = std::string(kParAbsent);
         return 0;
       },
       {Msg(299, {"SYMBOLE", "R_DESC"}), Msg(246)}},
      {[] {
         ParTheModel().attris.front().width = std::string(kParAbsent);
         return 0;
       },
       {Msg(269, {"CODE_ATT"}), Msg(245)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Build(c.prepare), -1);
    EXPECT_EQ(errors_, c.errors);
  }
}

TEST(SchemaWords, KindWordsMapToTheirNumbers) {
  const std::pair<const char*, int> relations[] = {{"ICO", 1}, {"IDB", 2}, {"IDR", 3}, {"IND", 4},
                                                   {"FND", 5}, {"LPO", 6}, {"RPO", 7}, {"ILI", 8},
                                                   {"BET", 9}, {"XXX", 0}, {"", 0}};
  for (const auto& [word, number] : relations)
    EXPECT_EQ(AeRelationKindNumber(word), number) << word;
  EXPECT_EQ(AePrimitiveNature("NOD"), 1);
  EXPECT_EQ(AePrimitiveNature("FAC"), 3);
  EXPECT_EQ(AePrimitiveNature("nod"), 0);
  EXPECT_EQ(AeObjectKindNumber("CPX"), 1);
  EXPECT_EQ(AeObjectKindNumber("ARE"), 4);
  EXPECT_EQ(AeObjectKindNumber("SYM"), 0);
}

}  // namespace

}  // namespace ae_schema_test
}  // namespace
