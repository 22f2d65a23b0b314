// Reading the lot's description files for the EDIGeO to FED direction: the THF's lot files and
// VEC list, the GEN's structure codes, the dictionary and schema tables restricted to what the
// model maps, and the check of the model against the schema.
#include "translator/eadesc.h"

#include <time.h>

#include <cerrno>
#include <cstring>

#include "tests/translator/ea_testing.h"
#include "translator/eascd.h"
#include "translator/eastate.h"

namespace {
namespace eadesc_test {

namespace {

using eatest::Block;
using eatest::Dic;
using eatest::Scd;

class EaDesc : public eatest::Session {};

std::vector<std::string> Keys(const std::vector<EaScdEntry>& table) {
  std::vector<std::string> keys;
  for (const auto& e : table) keys.push_back(e.key);
  return keys;
}

TEST_F(EaDesc, ThfGivesDateLotFilesAndVecList) {
  eatest::WriteMetafile(
      "EDIGEOE1.THF",
      {eatest::Gts("20001231"),
       {EdiBlockGTL,
        "LOT_002",
        {{"LON", 'A', "LOT002"}, {"INF", 'T', ""}, {"GNN", 'A', "XX"}, {"GNI", 'A', "GEN_09"}}},
       eatest::Gtl({"T1", "S1"})});
  ASSERT_EQ(EaReadThf(), 0);
  const EaState& s = EaTheState();
  EXPECT_EQ(s.exchangeDate, "20001231");
  const std::pair<EaSubset, const char*> files[] = {{EaSubsetGen, "LOT001GN.GEN"},
                                                    {EaSubsetGeo, "LOT001GO.GEO"},
                                                    {EaSubsetQal, "LOT001QA.QAL"},
                                                    {EaSubsetDic, "LOT001DC.DIC"},
                                                    {EaSubsetScd, "LOT001SC.SCD"}};
  for (const auto& [subset, name] : files) EXPECT_EQ(s.lotFiles[subset].fileName, name);
  EXPECT_EQ(s.lotFiles[EaSubsetDic].reference, "LOT_001;DIC_01");
  ASSERT_EQ(s.vecFiles.size(), 2u);
  EXPECT_EQ(s.vecFiles[0].reference, "LOT_001;VEC_T1");
  EXPECT_EQ(s.vecFiles[0].fileName, "LOT001T1.VEC");
  EXPECT_EQ(s.vecFiles[1].fileName, "LOT001S1.VEC");
  EXPECT_EQ(s.vecFiles[1].structureCode, 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(EaDesc, ThfThatDoesNotOpenIsReported) {
  EXPECT_EQ(EaReadThf(), kSesReported);
  EXPECT_EQ(Errors(), std::vector<std::string>{
                          Message("ER", 380, {"EDIGEOE1.THF", "-e E1", SesSystemReason(ENOENT)})});
}

TEST_F(EaDesc, ThfWithoutTheLotReportsEveryMissingFile) {
  eatest::WriteMetafile("EDIGEOE1.THF",
                        {eatest::Gts(), {EdiBlockGTL, "LOT_002", {{"LON", 'A', "LOT002"}}}});
  EXPECT_EQ(EaReadThf(), kSesReported);
  std::vector<std::string> expected;
  for (const char* subset : {"GEN", "GEO", "DIC", "SCD", "VEC"})
    expected.push_back(Message("ER", 601, {"LOT001", subset, "LOT001", "E1"}));
  EXPECT_EQ(Errors(), expected);
}

TEST_F(EaDesc, GtlFieldsOutOfOrderAreRefused) {
  // clang-format off
  const std::vector<std::vector<eatest::Field>> cases = {
      {{"LON", 'A', "LOT001"}, {"INF", 'T', ""}, {"GDN", 'A', "T1"}, {"GDI", 'A', "VEC_T1"},
       {"GDC", 'N', "1"}},
      {{"LON", 'A', "LOT001"}, {"INF", 'T', ""}, {"GDC", 'N', "1"}, {"GDI", 'A', "VEC_T1"}},
      {{"LON", 'A', "LOT001"}, {"INF", 'T', ""}, {"GNI", 'A', "GEN_01"}},
  };
  // clang-format on
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    std::filesystem::remove("EDIGEOE1.THF");
    eatest::WriteMetafile("EDIGEOE1.THF", {eatest::Gts(), {EdiBlockGTL, "LOT_001", cases[i]}});
    const std::size_t before = Errors().size();
    EaReleaseState();
    EXPECT_EQ(EaReadThf(), kSesReported);
    auto errors = Errors();
    ASSERT_EQ(errors.size(), before + 1);
    EXPECT_EQ(errors.back(), Message("ER", 600, {"EDIGEOE1.THF", "LOT_001", "GTL"}));
  }
}

// A count read from the file sizes nothing: the VEC list and the pre-coded values grow with the
// items that follow, and a count that differs from them is noted (a GDC of 999999999 once took
// the sanitizer build out of memory).
TEST_F(EaDesc, CountsThatDoNotMatchWhatFollowsAreNotedAndSizeNothing) {
  struct Case {
    const char* gdc;
    std::vector<std::string> vecNames;
  };
  const Case cases[] = {
      {"999999999", {"T1"}}, {"20000000", {"T1", "T2"}}, {"1", {"T1", "T2"}}, {"3", {"T1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gdc);
    eatest::Block gtl = eatest::Gtl(c.vecNames);
    for (auto& field : gtl.fields)
      if (std::string(field.name) == "GDC") field.value = c.gdc;
    std::filesystem::remove("EDIGEOE1.THF");
    eatest::WriteMetafile("EDIGEOE1.THF", {eatest::Gts(), gtl});
    EaReleaseState();
    const std::size_t before = Errors().size();
    ASSERT_EQ(EaReadThf(), 0);
    ASSERT_EQ(EaTheState().vecFiles.size(), c.vecNames.size());
    EXPECT_EQ(EaTheState().vecFiles.back().fileName, "LOT001" + c.vecNames.back() + ".VEC");
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), before + 1);
    EXPECT_EQ(errors.back(), Message("NT", 41,
                                     {"EDIGEOE1.THF", "LOT_001", "GTL", "GDC", c.gdc,
                                      std::to_string(c.vecNames.size())}));
  }

  eatest::FillModel();
  eatest::WriteLot();
  eatest::Block nature =
      eatest::Dia("ID_N_ATT_NATURE", "NAT", "A", {{"AVL", 'A', "01"}, {"AVD", 'T', "Pr\xE9"}});
  nature.fields[6].value = "2147483647";
  std::filesystem::remove("LOT001DC.DIC");
  eatest::WriteMetafile("LOT001DC.DIC", {eatest::Did("ID_N_OBJ_PARCELLE", "I_1_1_0"), nature});
  EaReleaseState();
  ASSERT_EQ(EaReadThf(), 0);
  const std::size_t before = Errors().size();
  ASSERT_EQ(EaReadDic(), 0);
  const std::string dia = Dic("DIA", "ID_N_ATT_NATURE");
  ASSERT_NE(EaPrecodedLabel(dia, "01"), nullptr);
  EXPECT_EQ(*EaPrecodedLabel(dia, "01"), "Pr\xE9");
  EXPECT_EQ(Errors().size(), before + 1);
  EXPECT_EQ(
      Errors().back(),
      Message("NT", 41, {"LOT001DC.DIC", "ID_N_ATT_NATURE", "DIA", "AVC", "2147483647", "1"}));
}

// A DIC or SCD block that repeats the type and identifier of an earlier one is noted with its
// place in the file and left out: the first one holds, whatever the later one says.
TEST_F(EaDesc, RepeatedDicAndScdBlocksAreNotedAndTheFirstKept) {
  eatest::FillModel();
  eatest::WriteLot();
  std::filesystem::remove("LOT001DC.DIC");
  eatest::WriteMetafile(
      "LOT001DC.DIC",
      {eatest::Did("ID_N_OBJ_PARCELLE", "I_1_1_0"), eatest::Dia("ID_N_ATT_NATURE", "NAT", "A"),
       eatest::Dia("ID_N_ATT_NATURE", "NAT", "R"), eatest::Did("ID_N_OBJ_PARCELLE", "X_9_9_9"),
       eatest::Dia("ID_N_ATT_ATR", "ATR", "A"), eatest::Dia("ID_N_ATT_DI3", "DI3", "R"),
       eatest::Dia("ID_N_ATT_DI4", "DI4", "R"), eatest::Dir("ID_N_REL_VOISIN", "VOI")});
  std::filesystem::remove("LOT001SC.SCD");
  eatest::WriteMetafile(
      "LOT001SC.SCD",
      {eatest::Obj("PARCELLE", "ID_N_OBJ_PARCELLE", "ARE"), eatest::Pge("ID_S_PRI_FAC", "FAC"),
       eatest::Obj("PARCELLE", "ID_N_OBJ_PARCELLE", "PCT"),
       eatest::Att("NATURE", "ID_N_ATT_NATURE"),
       eatest::Rel("ID_S_RCO_PARCELLE", "IDB",
                   {{Scd("OBJ", "PARCELLE"), "1"}, {Scd("PGE", "ID_S_PRI_FAC"), "0"}}),
       eatest::Rel("ID_S_RCO_PARCELLE", "IDB",
                   {{Scd("OBJ", "AUTRE"), "1"}, {Scd("PGE", "ID_S_PRI_NOD"), "0"}})});
  ASSERT_EQ(EaReadThf(), 0);
  const std::size_t before = Errors().size();
  ASSERT_EQ(EaReadDic(), 0);
  ASSERT_EQ(EaReadScd(), 0);
  EXPECT_EQ(EaDicFind(Dic("DIA", "ID_N_ATT_NATURE"))->format, 'A');
  EXPECT_EQ(EaDicFind(Dic("DID", "ID_N_OBJ_PARCELLE"))->code, "I_1_1_0");
  EXPECT_EQ(EaScdFind(Scd("OBJ", "PARCELLE"))->kind, "ARE");
  EXPECT_EQ(EaScdFind(Scd("PGE", "ID_S_PRI_NOD")), nullptr);
  const auto errors = Errors();
  EXPECT_EQ(std::vector<std::string>(errors.begin() + static_cast<long>(before), errors.end()),
            (std::vector<std::string>{
                Message("NT", 42, {"LOT001DC.DIC", "ID_N_ATT_NATURE", "DIA", "3"}),
                Message("NT", 42, {"LOT001DC.DIC", "ID_N_OBJ_PARCELLE", "DID", "4"}),
                Message("NT", 42, {"LOT001SC.SCD", "PARCELLE", "OBJ", "3"}),
                Message("NT", 42, {"LOT001SC.SCD", "ID_S_RCO_PARCELLE", "REL", "6"})}));
}

TEST_F(EaDesc, VecAfterTheGenNameTakesThatName) {
  eatest::Block gtl = eatest::Gtl({});
  gtl.fields = {{"LON", 'A', "LOT001"}, {"INF", 'T', ""},       {"GNN", 'A', "GN"},
                {"GNI", 'A', "GEN_01"}, {"GON", 'A', "GO"},     {"GOI", 'A', "GEO_01"},
                {"DIN", 'A', "DC"},     {"DII", 'A', "DIC_01"}, {"SCN", 'A', "SC"},
                {"SCI", 'A', "SCD_01"}, {"GNN", 'A', "GN"},     {"GDC", 'N', "1"},
                {"GDI", 'A', "VEC_T1"}};
  eatest::WriteMetafile("EDIGEOE1.THF", {gtl});
  ASSERT_EQ(EaReadThf(), 0);
  ASSERT_EQ(EaTheState().vecFiles.size(), 1u);
  EXPECT_EQ(EaTheState().vecFiles[0].fileName, "LOT001GN.VEC");
  EXPECT_EQ(EaTheState().exchangeDate, "00000000");
  EXPECT_TRUE(EaTheState().lotFiles[EaSubsetQal].fileName.empty());
}

TEST_F(EaDesc, GenGivesStructureCodesByVecIdentifier) {
  eatest::WriteMetafile("EDIGEOE1.THF", {eatest::Gts(), eatest::Gtl({"T1", "S1"})});
  eatest::WriteMetafile("LOT001GN.GEN",
                        {{EdiBlockGSE, "VEC_S1", {{"INF", 'T', ""}, {"STR", 'N', "4"}}},
                         {EdiBlockGSE, "VEC_T1", {{"INF", 'T', ""}, {"STR", 'N', "2"}}}});
  ASSERT_EQ(EaReadThf(), 0);
  ASSERT_EQ(EaReadGen(), 0);
  EXPECT_EQ(EaTheState().vecFiles[0].structureCode, 2);
  EXPECT_EQ(EaTheState().vecFiles[1].structureCode, 4);
}

TEST_F(EaDesc, GenSubsetMatchingNoVecIsRefused) {
  eatest::WriteThf();
  eatest::WriteMetafile("LOT001GN.GEN",
                        {{EdiBlockGSE, "VEC_Z9", {{"INF", 'T', ""}, {"STR", 'N', "2"}}}});
  ASSERT_EQ(EaReadThf(), 0);
  EXPECT_EQ(EaReadGen(), kSesReported);
  EXPECT_EQ(Errors(),
            std::vector<std::string>{Message("ER", 600, {"LOT001GN.GEN", "VEC_Z9", "GSE"})});
}

TEST_F(EaDesc, DictionaryKeepsWhatTheModelMaps) {
  eatest::FillModel();
  eatest::WriteLot();
  ASSERT_EQ(EaReadThf(), 0);
  ASSERT_EQ(EaReadDic(), 0);
  const EaState& s = EaTheState();
  std::vector<std::string> keys;
  for (const auto& e : s.dic) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{Dic("DIA", "ID_N_ATT_NATURE"),
                                            Dic("DID", "ID_N_OBJ_PARCELLE"),
                                            Dic("DIR", "ID_N_REL_VOISIN")}));
  const EaDicEntry* nature = EaDicFind(Dic("DIA", "ID_N_ATT_NATURE"));
  ASSERT_NE(nature, nullptr);
  EXPECT_EQ(nature->code, "NAT");
  EXPECT_EQ(nature->category, 'G');
  EXPECT_EQ(nature->format, 'A');
  EXPECT_EQ(nature->unit, "m");
  EXPECT_EQ(EaDicFind(Dic("DIR", "ID_N_REL_VOISIN"))->category, 'S');
  EXPECT_EQ(s.keys.textObject, Dic("DID", "ID_N_OBJ_TEXTE"));
  EXPECT_EQ(s.keys.atr, Dic("DIA", "ID_N_ATT_ATR"));
  EXPECT_EQ(s.keys.di3, Dic("DIA", "ID_N_ATT_DI3"));
  EXPECT_EQ(s.keys.di4, Dic("DIA", "ID_N_ATT_DI4"));
  EXPECT_EQ(s.keys.iww, Dic("DIR", "ID_N_REL_IWW"));
}

TEST_F(EaDesc, PrecodedLabelsIn646FranceAreStoredInLatin1) {
  eatest::FillModel();
  eatest::WriteLot();
  ASSERT_EQ(EaReadThf(), 0);
  ASSERT_EQ(EaReadDic(), 0);
  const std::string dia = Dic("DIA", "ID_N_ATT_NATURE");
  ASSERT_NE(EaPrecodedLabel(dia, "01"), nullptr);
  EXPECT_EQ(*EaPrecodedLabel(dia, "01"), "Pr\xE9");
  EXPECT_EQ(*EaPrecodedLabel(dia, "02"), "Bois");
  EXPECT_EQ(EaPrecodedLabel(dia, "03"), nullptr);
  EXPECT_EQ(EaPrecodedLabel(Dic("DIA", "ID_N_ATT_ATR"), "01"), nullptr);
}

TEST_F(EaDesc, SchemaTablesHoldMappedBlocksTheirPrimitivesAndTextPlacements) {
  eatest::FillModel();
  ParTheModel().general.oriSymb = "DI3_S";
  eatest::WriteLot();
  ASSERT_EQ(EaReadThf(), 0);
  ASSERT_EQ(EaReadDic(), 0);
  ASSERT_EQ(EaReadScd(), 0);
  const EaState& s = EaTheState();
  EXPECT_EQ(Keys(s.scd), (std::vector<std::string>{
                             Scd("ASS", "VOISIN"), Scd("ATT", "NATURE"), Scd("OBJ", "PARCELLE"),
                             Scd("PGE", "ID_S_PRI_ARC"), Scd("PGE", "ID_S_PRI_FAC"),
                             Scd("REL", "ID_S_RCO_FAC_GCHE"), Scd("REL", "ID_S_RCO_PARCELLE")}));
  const EaScdEntry* parcel = EaScdFind(Scd("OBJ", "PARCELLE"));
  EXPECT_EQ(parcel->dicKey, Dic("DID", "ID_N_OBJ_PARCELLE"));
  EXPECT_EQ(parcel->modelId, "I_1_1_0");
  EXPECT_EQ(parcel->kind, "ARE");
  EXPECT_EQ(EaScdFind(Scd("ATT", "NATURE"))->modelId, "NAT");
  EXPECT_EQ(EaScdFind(Scd("ASS", "VOISIN"))->modelId, "VOI");
  EXPECT_EQ(EaScdFind(Scd("REL", "ID_S_RCO_PARCELLE"))->kind, "IDB");
  EXPECT_EQ(EaScdFind(Scd("REL", "ID_S_RCO_FAC_GCHE"))->kind, "LPO");
  EXPECT_EQ(s.textObjects,
            (std::vector<std::string>{Scd("OBJ", "TEXTE"), Scd("PGE", "ID_S_PRI_NOD"),
                                      Scd("REL", "ID_S_RCO_TEXTE")}));
  ASSERT_EQ(s.textLinks.size(), 2u);
  EXPECT_EQ(s.textLinks[0].key, Scd("ASS", "TEXTE_PARCELLE"));
  EXPECT_EQ(s.textLinks[0].positions, std::vector<long>{2});
  EXPECT_EQ(s.textLinks[1].key, Scd("OBJ", "PARCELLE"));
  EXPECT_TRUE(s.textLinks[1].positions.empty());
  EXPECT_EQ(s.keys.atr, Scd("ATT", "ATR_S"));
  EXPECT_EQ(s.keys.di3, Scd("ATT", "DI3_S"));
  EXPECT_EQ(s.keys.di4, Scd("ATT", "DI4_S"));
  EXPECT_EQ(s.keys.oriSymb, Scd("ATT", "DI3_S"));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(EaDesc, SchemaThatContradictsTheModelIsRefused) {
  struct Case {
    const char* parcelKind;
    const char* secondNeighbour;
    std::string expected;
  };
  const Case cases[] = {
      {"LIN", "PARCELLE", Message("ER", 388, {"LOT001SC.SCD", "PARCELLE", "OBJ", "PARCELLE"})},
      {"ARE", "AUTRE", Message("ER", 388, {"LOT001SC.SCD", "VOISIN", "ASS", "VOISIN"})},
  };
  eatest::FillModel();
  ParEquivCo other = ParTheModel().equivCos.front();
  other.compoCode = "AUTRE";
  other.objetName = "AUTRE";
  other.objet = &ParTheModel().objets.back();
  other.attrs.clear();
  ParTheModel().equivCos.push_back(other);
  eatest::WriteThf();
  eatest::WriteGen();
  eatest::WriteDic();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parcelKind);
    std::filesystem::remove("LOT001SC.SCD");
    eatest::WriteScd(c.parcelKind, c.secondNeighbour);
    EaReleaseState();
    ASSERT_EQ(EaReadThf(), 0);
    ASSERT_EQ(EaReadDic(), 0);
    EXPECT_EQ(EaReadScd(), kSesReported);
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().back(), c.expected);
  }
}

TEST_F(EaDesc, SchemaRelationWithOneMemberIsRefused) {
  eatest::FillModel();
  eatest::WriteThf();
  eatest::WriteDic();
  eatest::WriteMetafile("LOT001SC.SCD",
                        {eatest::Obj("PARCELLE", "ID_N_OBJ_PARCELLE", "ARE"),
                         eatest::Rel("ID_S_RCO_PARCELLE", "IDB", {{Scd("OBJ", "PARCELLE"), "1"}})});
  ASSERT_EQ(EaReadThf(), 0);
  ASSERT_EQ(EaReadDic(), 0);
  EXPECT_EQ(EaReadScd(), kSesReported);
  EXPECT_EQ(Errors(), std::vector<std::string>{
                          Message("ER", 600, {"LOT001SC.SCD", "ID_S_RCO_PARCELLE", "REL"})});
}

TEST_F(EaDesc, ModelCheckReportsEveryMissingItem) {
  eatest::FillModel();
  ParModel& m = ParTheModel();
  m.objets.push_back({"ROUTE", "R_1_1_0", "", "LIN", {}, {}, 0});
  ParEquivCo route;
  route.compoCode = "ROUT";
  route.objetName = "ROUTE";
  route.objet = &m.objets.back();
  ParEquivCoAttr c;
  c.attrName = "LARGEUR";
  m.attris.push_back(ParAttri{});
  m.attris.back().name = "LARGEUR";
  c.attribute = &m.attris.back();
  route.attrs.push_back(c);
  m.equivCos.push_front(route);
  ParRelco relco;
  relco.name = "COMPOSE";
  m.relcos.push_back(relco);
  ParEquivRr rr;
  rr.relco = &m.relcos.back();
  m.equivRrs.push_back(rr);
  eatest::WriteLot();
  ASSERT_EQ(EaReadThf(), 0);
  ASSERT_EQ(EaReadDic(), 0);
  ASSERT_EQ(EaReadScd(), 0);
  EXPECT_EQ(EaCheckModelRefs(), kSesReported);
  EXPECT_EQ(Errors(), (std::vector<std::string>{Message("ER", 320, {"ROUTE"}),
                                                Message("ER", 321, {"LARGEUR"}),
                                                Message("ER", 322, {Scd("REL", "COMPOSE")})}));
}

TEST_F(EaDesc, ModelCheckPassesWhenEverythingIsInTheSchema) {
  eatest::FillModel();
  eatest::WriteLot();
  ASSERT_EQ(EaReadThf(), 0);
  ASSERT_EQ(EaReadDic(), 0);
  ASSERT_EQ(EaReadScd(), 0);
  EXPECT_EQ(EaCheckModelRefs(), 0);
}

}  // namespace

namespace {

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Each DIA and ATT block is looked up among the model's items by name: reading a dictionary
// and a schema of n attributes, all mapped, takes time in proportion to n (a walk of the model
// at every block made it quadratic). Four times the items may take about four times as long,
// never the sixteen times of a quadratic reading; the bound leaves room for a busy machine, and
// the thread's own processor time is what is compared, since a busy machine stretches the clock
// on the wall of one reading and not of the other.
TEST_F(EaDesc, LargeModelAndDictionaryAreReadInLinearTime) {
  auto read = [](int attributes) {
    EaReleaseState();
    eatest::FillModel();
    ParModel& m = ParTheModel();
    std::vector<eatest::Block> dic = {eatest::Did("ID_N_OBJ_PARCELLE", "I_1_1_0")};
    std::vector<eatest::Block> scd = {eatest::Obj("PARCELLE", "ID_N_OBJ_PARCELLE", "ARE")};
    for (int i = 0; i < attributes; ++i) {
      const std::string n = std::to_string(100000 + i);
      ParAttri attri;
      attri.name = "A" + n;
      attri.ident = "C" + n;
      attri.format = "A";
      m.attris.push_back(attri);
      ParEquivCoAttr c;
      c.attrName = attri.name;
      c.attribute = &m.attris.back();
      m.equivCos.front().attrs.push_back(c);
      dic.push_back(eatest::Dia("ID_N_" + n, attri.ident, "A"));
      scd.push_back(eatest::Att(attri.name, "ID_N_" + n));
    }
    for (const char* file : {"EDIGEOE1.THF", "LOT001DC.DIC", "LOT001SC.SCD"})
      std::filesystem::remove(file);
    eatest::WriteThf();
    eatest::WriteMetafile("LOT001DC.DIC", dic);
    eatest::WriteMetafile("LOT001SC.SCD", scd);
    EXPECT_EQ(EaReadThf(), 0);
    const double start = ThreadSeconds();
    EXPECT_EQ(EaReadDic(), 0);
    EXPECT_EQ(EaReadScd(), 0);
    const double took = ThreadSeconds() - start;
    EXPECT_EQ(EaTheState().dic.size(), static_cast<std::size_t>(attributes) + 1);
    const std::string last = std::to_string(100000 + attributes - 1);
    const EaScdEntry* entry = EaScdFind(Scd("ATT", "A" + last));
    EXPECT_TRUE(entry != nullptr && entry->modelId == "C" + last);
    return took;
  };
  const double small = read(2000);
  const double large = read(8000);
  EXPECT_LT(large, 10 * small) << small << " s for 2,000 items, " << large << " s for 8,000";
}

}  // namespace

}  // namespace eadesc_test
}  // namespace
