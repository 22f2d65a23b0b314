// FED output of the EDIGeO to FED direction: records of each component kind, their numbers,
// headers and geometry, attribute values and relations (objects left out: eawrite_leftout_test).
#include "translator/eawrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "eawrite_fixture.h"
#include "session/session.h"
#include "translator/easplit.h"
#include "translator/eatemp.h"

namespace {
namespace eawrite_test {

namespace {

using eafixture::Asc;
using eafixture::EaSession;
using eafixture::EaWrite;
using eafixture::Lnk;
using eafixture::NewObject;
using eafixture::Par;
using eafixture::Pno;
using eafixture::Relate;
using eafixture::Rlt;

TEST_F(EaWrite, LineOfKindObjIsOneRecordPerArcNumberedInOrder) {
  ThreeArcLine("L1");
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  const std::string arcs =
      ";9           1,ROUTE, ;31-12-2000,00:00:00,MODIFIED;  ;\n"
      "1SEC           1,           2,\n"
      "        1000,        2000,\n"
      "        1100,        2000,         510,           0;\n"
      ";9           2,ROUTE, ;31-12-2000,00:00:00,MODIFIED;  ;\n"
      "1SEC           1,           3,\n"
      "        1100,        2000,\n"
      "        1250,        2100,\n"
      "        1300,        2000,         510,           0;\n"
      ";9           3,ROUTE, ;31-12-2000,00:00:00,MODIFIED;  ;\n"
      "1SEC           1,           2,\n"
      "        1300,        2000,\n"
      "        1400,        2000,         510,           0;\n";
  EXPECT_EQ(Asc(), "*****\n" + arcs + "FIN\n");
  EXPECT_EQ(Rlt(), "FIN\n");
  EXPECT_TRUE(Errors().empty());
  EXPECT_TRUE(Has(Results(), Line("TX", 16, {"1"})));
}

TEST_F(EaWrite, LineOfKindSchIsChainedRingsJoinedByConnectors) {
  ParCompo& route = Compo("ROUTE", "EDL");
  Equiv(route, "TRONCON", "SCH");
  Scd("OBJ", "TRONCON");
  int line = Object("L1", "TRONCON");
  eafixture::WriteTemp("LOT001V1.PAR",
                       {Par("A1", {"+0.;+0.;", "+1.;+0.;"}), Par("A3", {"+5.;+5.;", "+6.;+5.;"}),
                        Par("A2", {"+1.;+1.;", "+1.;+0.;"})});
  Relate(line, EaLinkArcForward, Primitive("A1", "PAR"));
  Relate(line, EaLinkArcForward, Primitive("A3", "PAR"));
  Relate(line, EaLinkArcBackward, Primitive("A2", "PAR"));
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  // A2, traversed backward, continues A1; A3 touches nothing and is emitted from its end.
  EXPECT_EQ(Asc(),
            "*****\n"
            ";9           1,ROUTE, ;31-12-2000,00:00:00,MODIFIED;  ;\n"
            "1SEC           1,           3,\n"
            "           0,           0,\n"
            "         100,           0,\n"
            "         100,         100,         510,           0;\n"
            "1SEC           2,           2,\n"
            "         100,         100,\n"
            "         600,         500,         500,           0;\n"
            "1SEC           3,           2,\n"
            "         600,         500,\n"
            "         500,         500,         510,           0;\n"
            "FIN\n");
}

// Either file of the pair already there: refused, said to exist, and left as it was.
TEST_F(EaWrite, ExistingFedFileIsNeverOverwritten) {
  for (const char* name : {"base.ASC", "base.RLT"}) {
    SCOPED_TRACE(name);
    std::ofstream(name) << "kept\n";
    const std::size_t before = Errors().size();
    EXPECT_EQ(EaWriteFed(), kSesReported);
    const std::vector<std::string> errors = Errors();
    EXPECT_EQ(std::vector<std::string>(errors.begin() + static_cast<long>(before), errors.end()),
              std::vector<std::string>{Line("ER", 386, {name})});
    EXPECT_EQ(Lines(name), std::vector<std::string>{"kept"});
    EXPECT_FALSE(
        std::filesystem::exists(std::string(name) == "base.ASC" ? "base.RLT" : "base.ASC"));
    std::remove(name);
  }
}

struct KindCase {
  const char* kind;
  const char* line;
};

// Named by its kind, so that the case keeps one name from one listing to the next.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.kind; }

class EaRelationKind : public EaWrite, public ::testing::WithParamInterface<KindCase> {};

TEST_P(EaRelationKind, ProductRelationKindChoosesTheRecord) {
  Symbols({"+1.;+2.;", "+3.;+4.;"});
  Symbol("S1", 1);
  Symbol("S2", 2);
  Relation(GetParam().kind);
  eafixture::WriteMetafile(
      "LOT001V1.LNK", {Lnk("R1", std::string(kScd) + ";ASS;CONNEXION", {Ref("S1"), Ref("S2")})});
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  EXPECT_EQ(Rlt(), std::string(GetParam().line) + "FIN\n");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EaRelationKind,
    ::testing::Values(
        KindCase{"HIE", ";FILSPERE,               1,               2;\n"},
        KindCase{"SDB", ";GRAPHDBS,               3,               1,               2,RACCORD ;\n"},
        KindCase{"RLS", ";SPLRELAT,               2,               1,               2,RACCORD ;\n"},
        KindCase{"XYZ",
                 ";RELNONDF,               6,               1,               2,RACCORD ;\n"}));

TEST_F(EaWrite, ThreeDimensionalNodeIsASymb3DRecord) {
  Symbols({"+1.;+2.;+3.5"});
  Symbol("S1", 1);
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  // z too is moved by the x-y factor's digits.
  EXPECT_EQ(Asc(),
            "*****\n"
            ";6           1,BORNE, ,         100,         200,         350,           0;"
            "31-12-2000,00:00:00,MODIFIED;  ;\n"
            "FIN\n");
}

TEST_F(EaWrite, SymbolOrientationComesFromOriSymbInTenthsOfADegree) {
  Symbols({"+1.;+2.;", "+3.;+4.;", "+5.;+6.;"});
  const std::string ori = std::string(kScd) + ";ATT;ORI";
  Symbol("S1", 1, {{ori, "45.25"}});
  Symbol("S2", 2, {{ori, "45"}});
  Symbol("S3", 3);
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  EXPECT_EQ(Asc(),
            "*****\n"
            ";3           1,BORNE, ,         100,         200,         "
            "452;31-12-2000,00:00:00,MODIFIED;  ;\n"
            ";3           2,BORNE, ,         300,         400,          "
            "45;31-12-2000,00:00:00,MODIFIED;  ;\n"
            ";3           3,BORNE, ,         500,         600,           "
            "0;31-12-2000,00:00:00,MODIFIED;  ;\n"
            "FIN\n");
}

TEST_F(EaWrite, SortieRelationGoesToEveryRecordOfEachOperand) {
  Symbols({"+1.;+2.;", "+3.;+4.;"});
  Symbol("S1", 1);
  Symbol("S2", 2);
  ThreeArcLine("L1");
  Relation("SOR");
  eafixture::WriteMetafile("LOT001V1.LNK", {Lnk("R1", std::string(kScd) + ";ASS;CONNEXION",
                                                {Ref("S1"), Ref("L1"), Ref("S2")})});
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  // S1 and S2 are records 1 and 2, L1's three records 3 to 5.
  EXPECT_EQ(Rlt(),
            ";GRAPHDEP,               4,               1,               3,RACCORD ;\n"
            ";GRAPHDEP,               4,               1,               4,RACCORD ;\n"
            ";GRAPHDEP,               4,               1,               5,RACCORD ;\n"
            ";GRAPHARR,               5,               1,               2,RACCORD ;\n"
            "FIN\n");
  EXPECT_TRUE(Has(Results(), Line("TX", 18, {"2"})));
}

TEST_F(EaWrite, FaceWithAHoleIsTwoRingsJoinedByAConnector) {
  ParCompo& zone = Compo("ZONE", "EDS");
  Equiv(zone, "ZONE_O", "OBJ");
  Scd("OBJ", "ZONE_O");
  eafixture::WriteTemp("LOT001V1.PAR",
                       {Par("A", {"+0.;+0.;", "+10.;+0.;", "+10.;+10.;", "+0.;+10.;", "+0.;+0.;"}),
                        Par("H", {"+3.;+3.;", "+6.;+3.;", "+6.;+6.;", "+3.;+6.;", "+3.;+3.;"})});
  int face = NewObject(Ref("F", "PFE"), EaClassFace);
  Relate(face, EaLinkLeftFace, NewObject(Ref("A", "PAR"), EaClassArc));
  Relate(face, EaLinkRightFace, NewObject(Ref("H", "PAR"), EaClassArc));
  Relate(Object("Z1", "ZONE_O"), EaLinkPrimitive, face);
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  EXPECT_EQ(Asc(),
            "*****\n"
            ";9           1,ZONE, ;31-12-2000,00:00:00,MODIFIED;  ;\n"
            "1SEC           1,           5,\n"
            "           0,           0,\n"
            "           0,        1000,\n"
            "        1000,        1000,\n"
            "        1000,           0,\n"
            "           0,           0,         510,           0;\n"
            "1SEC           2,           2,\n"
            "           0,           0,\n"
            "         300,         300,         500,           0;\n"
            "1SEC           3,           5,\n"
            "         300,         300,\n"
            "         600,         300,\n"
            "         600,         600,\n"
            "         300,         600,\n"
            "         300,         300,         510,           0;\n"
            "FIN\n");
}

TEST_F(EaWrite, FacesOfOneSurfaceFrameEveryLaterRingFromTheFirstRingsEnd) {
  ParCompo& zone = Compo("ZONE", "EDS");
  Equiv(zone, "ZONE_O", "SCH");
  Scd("OBJ", "ZONE_O");
  eafixture::WriteTemp("LOT001V1.PAR",
                       {Par("A", {"+0.;+0.;", "+1.;+0.;", "+0.;+1.;", "+0.;+0.;"}),
                        Par("B", {"+5.;+5.;", "+6.;+5.;", "+5.;+6.;", "+5.;+5.;"})});
  int zoneObject = Object("Z1", "ZONE_O");
  const char* arcs[] = {"A", "B"};
  for (int i = 0; i < 2; ++i) {
    int face = NewObject(Ref(std::string("F") + arcs[i], "PFE"), EaClassFace);
    Relate(face, EaLinkLeftFace, NewObject(Ref(arcs[i], "PAR"), EaClassArc));
    Relate(zoneObject, EaLinkPrimitive, face);
  }
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  EXPECT_EQ(Asc(),
            "*****\n"
            ";9           1,ZONE, ;31-12-2000,00:00:00,MODIFIED;  ;\n"
            "1SEC           1,           4,\n"
            "           0,           0,\n"
            "           0,         100,\n"
            "         100,           0,\n"
            "           0,           0,         510,           0;\n"
            "1SEC           2,           2,\n"
            "           0,           0,\n"
            "         500,         500,         500,           0;\n"
            "1SEC           3,           4,\n"
            "         500,         500,\n"
            "         500,         600,\n"
            "         600,         500,\n"
            "         500,         500,         510,           0;\n"
            "1SEC           4,           2,\n"
            "         500,         500,\n"
            "           0,           0,         500,           0;\n"
            "FIN\n");
}

TEST_F(EaWrite, AdjacentFacesOfOneSurfaceGiveOneOutline) {
  // F west of x = 1, G east of it; the arc S between them bounds both and is no outline.
  ParCompo& zone = Compo("ZONE", "EDS");
  Equiv(zone, "ZONE_O", "SCH");
  Scd("OBJ", "ZONE_O");
  eafixture::WriteTemp("LOT001V1.PAR",
                       {Par("W", {"+1.;+1.;", "+0.;+1.;", "+0.;+0.;", "+1.;+0.;"}),
                        Par("S", {"+1.;+0.;", "+1.;+1.;"}),
                        Par("E", {"+1.;+0.;", "+2.;+0.;", "+2.;+1.;", "+1.;+1.;"})});
  int f = NewObject(Ref("F", "PFE"), EaClassFace);
  int g = NewObject(Ref("G", "PFE"), EaClassFace);
  int shared = NewObject(Ref("S", "PAR"), EaClassArc);
  Relate(f, EaLinkRightFace, NewObject(Ref("W", "PAR"), EaClassArc));
  Relate(f, EaLinkRightFace, shared);
  Relate(g, EaLinkLeftFace, shared);
  Relate(g, EaLinkRightFace, NewObject(Ref("E", "PAR"), EaClassArc));
  int z = Object("Z1", "ZONE_O");
  Relate(z, EaLinkPrimitive, f);
  Relate(z, EaLinkPrimitive, g);
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  EXPECT_EQ(Asc(),
            "*****\n"
            ";9           1,ZONE, ;31-12-2000,00:00:00,MODIFIED;  ;\n"
            "1SEC           1,           7,\n"
            "         100,         100,\n"
            "           0,         100,\n"
            "           0,           0,\n"
            "         100,           0,\n"
            "         200,           0,\n"
            "         200,         100,\n"
            "         100,         100,         510,           0;\n"
            "FIN\n");
}

TEST_F(EaWrite, AttributeValuesBecomeNameAndRepresentations) {
  ParEquivCo& item = Symbols({"+1.;+2.;"});
  ParCompo& borne = *item.compo;
  const std::string dia = "LOT_001;DC;DIA;NAT";
  EaTheState().precoded.push_back({dia, {{"01", "Bois"}}});
  Corr(item, Data(borne, "NOM", "NG"), "NOM_A");
  Corr(item, Data(borne, "NATURE", "NG"), "NAT_A");
  Corr(item, Data(borne, "CODE", "NG"), "NAT_B").composed = "C";
  Corr(item, Data(borne, "ETIQ", "GRC"), "ETIQ_A");
  Corr(item, Data(borne, "LIB", "GRP"), "LIB_A");
  std::vector<std::pair<std::string, std::string>> values = {
      {Scd("ATT", "NOM_A"), "Borne 7"},
      {Scd("ATT", "NAT_A", dia), "01"},
      {Scd("ATT", "NAT_B", dia), "01"},
      {Scd("ATT", "ETIQ_A"), "E"},
      {Scd("ATT", "LIB_A"), std::string(80, 'x')}};
  Symbol("S1", 1, values);
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  // The designated NOM names the object; a pre-coded code shows its label unless composed;
  // a "GRC" data item is a CT text, a "GRP" one a TL text at the node, cut to 72 characters.
  EXPECT_EQ(Asc(),
            "*****\n"
            ";3           1,BORNE,Borne 7,         100,         200,           0;"
            "31-12-2000,00:00:00,MODIFIED;  ;\n"
            "2NOM,NG7,Borne 7;\n"
            "2NATURE,NG4,Bois;\n"
            "2CODE,NG2,01;\n"
            "2ETIQ,CT1,NC1,RC3,TC2,0,E;\n"
            "2LIB,TL72,100,200,0,RC3,TC2," +
                std::string(72, 'x') +
                ";\n"
                "FIN\n");
  EXPECT_EQ(item.objet->mark, 1);
  EXPECT_EQ(borne.mark, 1);
  // Values tried before the record is numbered are counted once, when written.
  for (const ParDonnee& data : borne.data) EXPECT_EQ(data.mark, 1) << data.name;
}

// A text placement is known to the output only once the split stage has read it: the split
// fills the table of attributes that placements show and writes the ".ECR" file.
TEST_F(EaWrite, ValuesFedCannotCarryAreMendedWithANotice) {
  ParEquivCo& item = Symbols({"+1.;+2.;"});
  ParCompo& borne = *item.compo;
  Corr(item, Data(borne, "NOM", "NG"), "NOM_A");
  Corr(item, Data(borne, "LIB", "NG"), "LIB_A");
  const std::string longText = std::string(70, 'y') + ";zz";
  Symbol("S1", 1, {{Scd("ATT", "NOM_A"), "Rue,7;B"}, {Scd("ATT", "LIB_A"), longText}});
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  // A comma or semicolon would end the field: each becomes a blank.
  EXPECT_EQ(Asc(),
            "*****\n"
            ";3           1,BORNE,Rue 7 B,         100,         200,           0;"
            "31-12-2000,00:00:00,MODIFIED;  ;\n"
            "2NOM,NG7,Rue 7 B;\n"
            "2LIB,NG72," +
                std::string(70, 'y') +
                " z;\n"
                "FIN\n");
  EXPECT_TRUE(Has(Errors(), Line("NT", 5, {Ref("S1"), "Rue,7;B"})));
  EXPECT_TRUE(Has(Errors(), Line("NT", 5, {Ref("S1"), longText})));
  EXPECT_TRUE(Has(Errors(), Line("NT", 6, {Ref("S1"), longText})));
  // Told when written, not again when tried before the record is numbered.
  const auto errors = Errors();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), Line("NT", 6, {Ref("S1"), longText})), 1);
}

// A value of an attribute that the object's correspondences do not map is left out, the object
// written with the rest: one notice per object type and attribute, with the count.
TEST_F(EaWrite, ValueOfAnUnmappedAttributeIsLeftOutWithANoticePerTypeAndAttribute) {
  ParEquivCo& item = Symbols({"+1.;+2.;", "+3.;+4.;"});
  Corr(item, Data(*item.compo, "NOM", "NG"), "NOM_A");
  Scd("ATT", "LIB_A");
  Symbol("S1", 1, {{Scd("ATT", "NOM_A"), "Un"}, {Scd("ATT", "LIB_A"), "x"}});
  Symbol("S2", 2, {{Scd("ATT", "NOM_A"), "Deux"}, {Scd("ATT", "LIB_A"), "y"}});
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  const std::string asc = Asc();
  EXPECT_NE(asc.find("2NOM,NG2,Un;"), std::string::npos) << asc;
  EXPECT_NE(asc.find("2NOM,NG4,Deux;"), std::string::npos) << asc;
  EXPECT_EQ(asc.find(",x;"), std::string::npos) << asc;
  const auto errors = Errors();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), Line("NT", 8, {"2", "LIB_A", item.objetName})),
            1)
      << Logs();
}

// Bytes outside the FED text class become its nearest byte, one notice per text naming what
// was written; a text with separators and other bytes gets that notice alone.
TEST_F(EaWrite, BytesOutsideTheTextClassAreTransliteratedWithOneNotice) {
  ParEquivCo& item = Symbols({"+1.;+2.;"});
  ParCompo& borne = *item.compo;
  Corr(item, Data(borne, "NOM", "NG"), "NOM_A");
  Corr(item, Data(borne, "LIB", "NG"), "LIB_A");
  const std::string road = "R.D. n\xba 271, \xc9glise \xb0 \xf1 @\t\xe9";
  const std::string plain = "Chemin \xe0 l'\xe9glise";
  Symbol("S1", 1, {{Scd("ATT", "NOM_A"), plain}, {Scd("ATT", "LIB_A"), road}});
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  const std::string written = "R.D. no 271  Eglise o n   \xe9";
  EXPECT_EQ(Asc(),
            "*****\n"
            ";3           1,BORNE,Chemin \xe0 l'\xe9glise,         100,         200,           0;"
            "31-12-2000,00:00:00,MODIFIED;  ;\n"
            "2NOM,NG17,Chemin \xe0 l'\xe9glise;\n"
            "2LIB,NG" +
                std::to_string(written.size()) + "," + written +
                ";\n"
                "FIN\n");
  const auto errors = Errors();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), Line("NT", 7, {Ref("S1"), road, written})), 1);
  EXPECT_FALSE(Has(errors, Line("NT", 5, {Ref("S1"), road})));
  // A text within the class is written as it is, without a notice.
  for (const std::string& line : errors) EXPECT_EQ(line.find(plain), std::string::npos) << line;
}

TEST_F(EaWrite, TextPlacementGivesPositionAndDirectionOfItsAttribute) {
  ParEquivCo& item = Symbols({"+1.;+2.;"});
  Corr(item, Data(*item.compo, "LIB", "GRP"), "LIB_A");
  const std::string lib = Scd("ATT", "LIB_A");
  EaSpecialKeys& keys = EaTheState().keys;
  keys.atr = Scd("ATT", "ATR_S");
  keys.di3 = Scd("ATT", "DI3_S");
  keys.di4 = Scd("ATT", "DI4_S");
  const std::string textObject = std::string(kScd) + ";OBJ;TEXTE";
  EaTheState().textObjects = {textObject};
  eafixture::Block placement{
      EdiBlockFEA,
      "T1",
      {eafixture::Scp(textObject), eafixture::Alpha("CM1", "a"), eafixture::Alpha("CM2", "a"),
       eafixture::Alpha("REF", "a"), eafixture::Nat("ATC", 13)}};
  std::vector<std::pair<std::string, std::string>> pairs = {
      {keys.di3, "+0."}, {keys.atr, lib}, {keys.di4, "+1."}};
  for (int i = 0; i < 10; ++i)
    pairs.emplace_back(std::string(kScd) + ";ATT;F" + std::to_string(i), "f");
  for (const auto& [key, value] : pairs) {
    placement.fields.push_back(eafixture::Ref("ATP", key));
    bool real = value.front() == '+';
    placement.fields.push_back({"ATV", 'S', real ? 'R' : 'T', value});
  }
  eafixture::WriteMetafile("LOT001V1.VEC", {placement});
  for (const char* name : {"LOT001V1.PAR", "LOT001V1.PNO", "LOT001V1.LNK", "LOT001V1.ECR"})
    std::filesystem::remove(name);
  ASSERT_EQ(EaSplitVec(), 0) << Logs();
  eafixture::WriteTemp("LOT001V1.PNO", {Pno("N1", "+1.;+2.;"), Pno("N9", "+7.5;+8.25;")});

  int text = NewObject(Ref("T1"), EaClassText);
  Relate(text, EaLinkPrimitive, Primitive("N9", "PNO"));
  Relate(Symbol("S1", 1, {{lib, "Nord"}}), EaLinkText, text);
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  EXPECT_TRUE(Has(Lines("base.ASC"), "2LIB,TL4,750,825,900,RC3,TC2,Nord;")) << Asc();
}

// An object written as several records (one per node here, one per face for a surface of kind
// OBJ) has its plain values in each, its labelled ones in the first only: read back, each record
// would otherwise draw the label again, and a labelled data takes no value without a label.
TEST_F(EaWrite, AnObjectOfSeveralRecordsHasEachLabelOnce) {
  ParEquivCo& item = Symbols({"+1.;+2.;", "+3.;+4.;"});
  Corr(item, Data(*item.compo, "LIB", "GRP"), "LIB_A");
  Corr(item, Data(*item.compo, "NAT", "NG"), "NAT_A");
  const int borne = Symbol("S1", 1, {{Scd("ATT", "LIB_A"), "Nord"}, {Scd("ATT", "NAT_A"), "B"}});
  Relate(borne, EaLinkPrimitive, Primitive("N2", "PNO"));
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  EXPECT_EQ(Asc(),
            "*****\n"
            ";3           1,BORNE, ,         100,         200,           0;"
            "31-12-2000,00:00:00,MODIFIED;  ;\n"
            "2LIB,TL4,100,200,0,RC3,TC2,Nord;\n"
            "2NAT,NG1,B;\n"
            ";3           2,BORNE, ,         300,         400,           0;"
            "31-12-2000,00:00:00,MODIFIED;  ;\n"
            "2NAT,NG1,B;\n"
            "FIN\n");
  EXPECT_TRUE(Errors().empty()) << Logs();
}

TEST_F(EaWrite, ComplexObjectIsOneNonGraphicRecord) {
  ParCompo& ensemble = Compo("ENSEMBLE", "ENL");
  Equiv(ensemble, "ENS_O", "OBJ");
  std::string key = Scd("OBJ", "ENS_O");
  int complex = NewObject(Ref("C1"), EaClassComplex);
  EXPECT_EQ(EaSetSchema(complex, NewObject(key, EaClassSchema)), 0);
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  EXPECT_EQ(Asc(), "*****\n;5           1,ENSEMBLE, ;31-12-2000,00:00:00,MODIFIED;  ;\nFIN\n");
  EXPECT_TRUE(Has(Results(), Line("TX", 17, {"1"})));
  EXPECT_TRUE(Has(Results(), Line("EA", 13)));
}

class EaRelate : public EaWrite {
 protected:
  // Two symbols joined by a semantic link of kind "RLS" that carries one attribute value.
  void Joined(const std::string& direction) {
    Symbols({"+1.;+2.;", "+3.;+4.;"});
    Symbol("S1", 1);
    Symbol("S2", 2);
    ParEquivRr& item = Relation("RLS", direction);
    ParCompo& lien = Compo("LIEN", "ENL");
    item.compo = &lien;
    ParEquivRrPair& pair = item.pairs.emplace_back();
    pair.dataName = "VAL";
    pair.attrName = "ATT_V";
    pair.data = &Data(lien, "VAL", "NG");
    std::string attribute = Scd("ATT", "ATT_V");
    eafixture::WriteMetafile("LOT001V1.LNK", {Lnk("R1", std::string(kScd) + ";ASS;CONNEXION",
                                                  {Ref("S1"), Ref("S2")}, {{attribute, "forte"}})});
  }
};

TEST_F(EaRelate, ValuesOfASemanticLinkGoToANonGraphicRecordBetweenItsMembers) {
  Joined("DIR");
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  EXPECT_EQ(Asc(),
            "*****\n"
            ";3           1,BORNE, ,         100,         200,           0;"
            "31-12-2000,00:00:00,MODIFIED;  ;\n"
            ";3           2,BORNE, ,         300,         400,           0;"
            "31-12-2000,00:00:00,MODIFIED;  ;\n"
            ";5           3,LIEN, ;31-12-2000,00:00:00,MODIFIED;  ;\n"
            "2VAL,NG5,forte;\n"
            "FIN\n");
  EXPECT_EQ(Rlt(),
            ";SPLRELAT,               2,               1,               2,RACCORD ;\n"
            ";SPLRELAT,               2,               1,               3,RACCORD ;\n"
            ";SPLRELAT,               2,               2,               3,RACCORD ;\n"
            "FIN\n");
}

TEST_F(EaRelate, WithoutDirectionMarkTheMembersAreNotJoinedDirectly) {
  Joined("_*_");
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  EXPECT_EQ(Rlt(),
            ";SPLRELAT,               2,               1,               3,RACCORD ;\n"
            ";SPLRELAT,               2,               2,               3,RACCORD ;\n"
            "FIN\n");
}

}  // namespace

}  // namespace eawrite_test
}  // namespace
