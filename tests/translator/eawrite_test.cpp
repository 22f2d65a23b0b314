// FED output of the EDIGeO to FED direction: records of each component kind, their numbers,
// headers and geometry, attribute values, relations, and the scaling of coordinates.
#include "translator/eawrite.h"

#include <gtest/gtest.h>

#include "ea_fixture.h"
#include "session/fedwrite.h"
#include "translator/eatemp.h"

namespace {

using eatest::EaSession;
using eatest::Lnk;
using eatest::Par;
using eatest::Pno;
using eatest::Relate;

// The ".ASC" records, the modification date and time of each masked.
std::string Asc() {
  std::ifstream in("base.ASC", std::ios::binary);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    std::size_t at = line.find(";31-12-2000,00:00:00,");
    if (at != std::string::npos) line.replace(at + 21, 19, "MODIFIED");
    out += line + "\n";
  }
  return out;
}

std::string Rlt() {
  std::ifstream in("base.RLT", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class EaWrite : public EaSession {
 protected:
  // A symbol component and nodes N1.. at the given C values in ".PNO".
  ParEquivCo& Symbols(const std::vector<std::string>& points) {
    ParCompo& borne = Compo("BORNE", "SYM");
    ParEquivCo& item = Equiv(borne, "BORNE_O", "OBJ");
    Scd("OBJ", "BORNE_O");
    std::vector<eatest::Block> blocks;
    for (std::size_t i = 0; i < points.size(); ++i)
      blocks.push_back(Pno("N" + std::to_string(i + 1), points[i]));
    eatest::WriteMetafile("LOT001V1.PNO", blocks);
    return item;
  }
  int Symbol(const std::string& id, int node,
             const std::vector<std::pair<std::string, std::string>>& values = {}) {
    int object = Object(id, "BORNE_O", values);
    Relate(object, EaLinkPrimitive, Primitive("N" + std::to_string(node), "PNO"));
    return object;
  }
  // A line of kind "OBJ" over three arcs A1 to A3.
  int ThreeArcLine(const std::string& id) {
    ParCompo& route = Compo("ROUTE", "EDL");
    Equiv(route, "TRONCON", "OBJ");
    Scd("OBJ", "TRONCON");
    int line = Object(id, "TRONCON");
    eatest::WriteMetafile("LOT001V1.PAR",
                          {Par("A1", {"+10.;+20.;", "+11.;+20.;"}),
                           Par("A2", {"+11.;+20.;", "+12.5;+21.;", "+13.;+20.;"}),
                           Par("A3", {"+13.;+20.;", "+14.;+20.;"})});
    Relate(line, EaLinkArcForward, Primitive("A1", "PAR"));
    Relate(line, EaLinkArcBackward, Primitive("A2", "PAR"));
    Relate(line, EaLinkArcForward, Primitive("A3", "PAR"));
    return line;
  }
  // A relation of the product kind between model objects, by its semantic relation.
  ParEquivRr& Relation(const std::string& kind, const std::string& direction = "_*_") {
    ParRela& rela = ParTheModel().relas.emplace_back();
    rela.name = "RACCORD";
    rela.kind = kind;
    ParRelse& relse = ParTheModel().relses.emplace_back();
    relse.name = "CONNEXION";
    ParEquivRr& item = ParTheModel().equivRrs.emplace_back();
    item.relaName = "RACCORD";
    item.erelName = "CONNEXION";
    item.rela = &rela;
    item.relse = &relse;
    item.direction = direction;
    Scd("ASS", "CONNEXION");
    return item;
  }
};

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

TEST_F(EaWrite, SymbolOrientationComesFromOriSymbInTenthsOfADegree) {
  Symbols({"+1.;+2.;", "+3.;+4.;", "+5.;+6.;"});
  const std::string ori = std::string(kScd) + ";ATT;ORI";
  Symbol("S1", 1, {{ori, "45.25"}});
  Symbol("S2", 2, {{ori, "45"}});
  Symbol("S3", 3);
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  EXPECT_EQ(Asc(),
            "*****\n"
            ";3           1,BORNE, ,         100,         200,         452;31-12-2000,00:00:00,MODIFIED;  ;\n"
            ";3           2,BORNE, ,         300,         400,          45;31-12-2000,00:00:00,MODIFIED;  ;\n"
            ";3           3,BORNE, ,         500,         600,           0;31-12-2000,00:00:00,MODIFIED;  ;\n"
            "FIN\n");
}

TEST_F(EaWrite, SortieRelationGoesToEveryRecordOfEachOperand) {
  Symbols({"+1.;+2.;", "+3.;+4.;"});
  Symbol("S1", 1);
  Symbol("S2", 2);
  ThreeArcLine("L1");
  Relation("SOR");
  eatest::WriteMetafile("LOT001V1.LNK", {Lnk("R1", std::string(kScd) + ";ASS;CONNEXION",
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

}  // namespace
