// Objects and relations of the FED output stage that cannot be written: each is reported and
// left out whole, no record of it and no relation naming it, and the stage goes on; what is no
// single object's fault ends the stage.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "eawrite_fixture.h"
#include "session/session.h"

namespace {
namespace eawrite_leftout_test {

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

TEST_F(EaWrite, RelationToAnOperandWithoutRecordIsLeftOutAndTheStageGoesOn) {
  Symbols({"+1.;+2.;", "+3.;+4.;"});
  Symbol("S1", 1);
  Symbol("S2", 2);
  Relation("HIE");
  eafixture::WriteMetafile("LOT001V1.LNK", {Lnk("R1", std::string(kScd) + ";ASS;CONNEXION",
                                                {Ref("S1"), Ref("GHOST"), Ref("S2")})});
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  EXPECT_EQ(
      Errors(),
      (std::vector<std::string>{Line("ER", 365, {"R1", Ref("S1"), Ref("GHOST"), Ref("GHOST")})}));
  EXPECT_TRUE(Has(Results(), Line("EA", 15)));
  EXPECT_EQ(Rlt(), ";FILSPERE,               1,               2;\nFIN\n");
  EXPECT_EQ(EaTheState().omittedRelations, 1);
}

TEST_F(EaWrite, ObjectOfTooManyPointsIsLeftOutAndTheNextWritten) {
  ParCompo& route = Compo("ROUTE", "EDL");
  Equiv(route, "TRONCON", "SEC");
  Scd("OBJ", "TRONCON");
  std::vector<std::string> many;
  for (int i = 0; i <= 8000; ++i) {
    std::string point = std::to_string(i % 100);
    many.push_back(point.insert(0, 1, '+').append(".;+1.;"));
  }
  eafixture::WriteTemp("LOT001V1.PAR", {Par("A1", many), Par("A2", {"+1.;+1.;", "+2.;+2.;"})});
  Relate(Object("BIG", "TRONCON"), EaLinkArcForward, Primitive("A1", "PAR"));
  Relate(Object("SMALL", "TRONCON"), EaLinkArcForward, Primitive("A2", "PAR"));
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  // Found before the object is numbered: the next object takes number 1.
  EXPECT_EQ(Errors(), (std::vector<std::string>{Line("ER", 363, {Ref("BIG"), "1", "8001"}),
                                                Line("ER", 340, {Ref("BIG"), "ROUTE"})}));
  EXPECT_EQ(EaTheState().omittedObjects, 1);
  EXPECT_EQ(Asc(),
            "*****\n"
            ";9           1,ROUTE, ;31-12-2000,00:00:00,MODIFIED;  ;\n"
            "1SEC           1,           2,\n"
            "         100,         100,\n"
            "         200,         200,         510,           0;\n"
            "FIN\n");
  EXPECT_TRUE(Has(Results(), Line("TX", 16, {"1"})));
}

// A symbol of two nodes is two records; what FED refuses in its second record alone is found
// before the first is numbered.
struct LaterRecordCase {
  const char* name;
  const char* secondNode;
  const char* orientation;                        // ORI_SYMB value, or null
  std::vector<std::vector<std::string>> reasons;  // code, then texts; "S1" stands for its name
};

void PrintTo(const LaterRecordCase& c, std::ostream* os) { *os << c.name; }

class EaLaterRecord : public EaWrite, public ::testing::WithParamInterface<LaterRecordCase> {};

TEST_P(EaLaterRecord, ObjectOfSeveralRecordsIsLeftOutWholeAndItsRelationsWithIt) {
  const LaterRecordCase& c = GetParam();
  Symbols({"+1.;+2.;", c.secondNode, "+5.;+6.;"});
  std::vector<std::pair<std::string, std::string>> values;
  if (c.orientation != nullptr) values.emplace_back(std::string(kScd) + ";ATT;ORI", c.orientation);
  Relate(Symbol("S1", 1, values), EaLinkPrimitive, Primitive("N2", "PNO"));
  Symbol("S2", 3);
  Relation("HIE");
  eafixture::WriteMetafile(
      "LOT001V1.LNK", {Lnk("R1", std::string(kScd) + ";ASS;CONNEXION", {Ref("S1"), Ref("S2")})});
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  std::vector<std::string> expected;
  for (const auto& reason : c.reasons) {
    std::vector<std::string> texts(reason.begin() + 1, reason.end());
    for (std::string& text : texts)
      if (text == "S1") text = Ref("S1");
    expected.push_back(Line("ER", std::stoi(reason.front()), texts));
  }
  expected.push_back(Line("ER", 340, {Ref("S1"), "BORNE"}));
  expected.push_back(Line("ER", 365, {"R1", Ref("S1"), Ref("S2"), Ref("S1")}));
  EXPECT_EQ(Errors(), expected);
  // Nothing of S1: S2 takes number 1 and no relation names a record the .ASC does not hold.
  EXPECT_EQ(Asc(),
            "*****\n"
            ";3           1,BORNE, ,         500,         600,           0;"
            "31-12-2000,00:00:00,MODIFIED;  ;\n"
            "FIN\n");
  EXPECT_EQ(Rlt(), "FIN\n");
  EXPECT_EQ(EaTheState().omittedObjects, 1);
  EXPECT_EQ(EaTheState().omittedRelations, 1);
  EXPECT_TRUE(Has(Results(), Line("TX", 16, {"1"})));
  EXPECT_TRUE(Has(Results(), Line("EA", 15)));
}

INSTANTIATE_TEST_SUITE_P(
    WhatFedRefuses, EaLaterRecord,
    ::testing::Values(
        // FED places a symbol at 1 or more: the point is tried in every record before any is
        // numbered; the number told is the one the record would have had.
        LaterRecordCase{"SecondPointAtZero", "+0.;+4.;", nullptr, {{"350", "2"}}},
        LaterRecordCase{"SecondPointNegative", "-3.;+4.;", nullptr, {{"361", "S1", "-300", "400"}}},
        // An orientation past a full turn, refused in the first record as in every other.
        LaterRecordCase{"OrientationPastAFullTurn", "+3.;+4.;", "500.5", {{"351", "1"}}},
        // An unreadable one is told once, with its value: nothing more about the record.
        LaterRecordCase{"OrientationUnreadable", "+3.;+4.;", "abc", {{"336", "abc"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EaWrite, SurfaceWithoutFaceIsLeftOut) {
  ParCompo& zone = Compo("ZONE", "EDS");
  Equiv(zone, "ZONE_O", "SCH");
  Scd("OBJ", "ZONE_O");
  Object("Z1", "ZONE_O");
  EXPECT_EQ(EaWriteFed(), 0);
  EXPECT_EQ(Errors(), (std::vector<std::string>{Line("ER", 343, {Ref("Z1")}),
                                                Line("ER", 340, {Ref("Z1"), "ZONE"})}));
  EXPECT_EQ(Asc(), "*****\nFIN\n");
  EXPECT_EQ(EaTheState().omittedObjects, 1);
}

TEST_F(EaWrite, ObjectWithoutCorrespondenceFailsTheObjectsStage) {
  Symbols({"+1.;+2.;"});
  Scd("OBJ", "AUTRE");
  Object("X1", "AUTRE");
  EXPECT_EQ(EaWriteFed(), kSesReported);
  EXPECT_EQ(Errors(), (std::vector<std::string>{Line("ER", 331, {Ref("X1")}), Line("EA", 12)}));
  EXPECT_TRUE(Has(Results(), Line("EA", 12)));
  // A stage that stops leaves no FED file that could pass for the output.
  EXPECT_FALSE(std::filesystem::exists("base.ASC"));
  EXPECT_FALSE(std::filesystem::exists("base.RLT"));
}

}  // namespace

}  // namespace eawrite_leftout_test
}  // namespace
