// EDIGeO to FED: the rings of a face built by hand, arc by arc with the side each arc declares,
// and what the FED record holds: the signed area of each ring, as written, and the notices.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/translator/eawrite_fixture.h"

namespace {
namespace earing_test {

namespace {

using eafixture::Par;
using eafixture::Relate;

struct Arc {
  std::string id;
  std::vector<std::pair<int, int>> points;  // metres
  bool faceOnLeft;
};

struct Row {
  const char* name;
  std::vector<Arc> arcs;
  std::vector<double> areas;  // signed, m2, of the record's rings in order; none: not written
  std::vector<std::pair<int, std::vector<std::string>>> notes;  // "NT" notices
  std::vector<std::string> reason;  // "ER" 450's reason when the object is left out
};

std::vector<std::pair<int, int>> Square(int x, int y, int side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}
std::vector<std::pair<int, int>> Clockwise(int x, int y, int side) {
  return {{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}};
}

// The signed areas of the 510 sections of base.ASC's first record, in m2.
std::vector<double> RingAreas() {
  std::istringstream in(eafixture::Asc());
  std::vector<double> areas;
  std::vector<std::pair<long long, long long>> ring;
  int left = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("FIN", 0) == 0 || (line.rfind(";", 0) == 0 && !areas.empty())) break;
    if (line.rfind("1SEC", 0) == 0) {
      left = std::stoi(line.substr(line.find(',') + 1));
      ring.clear();
      continue;
    }
    if (left == 0) continue;
    long long x = 0, y = 0, type = 0;
    const int got = std::sscanf(line.c_str(), "%lld,%lld,%lld", &x, &y, &type);
    if (got < 2) continue;
    ring.emplace_back(x, y);
    if (--left == 0 && type == 510) {
      long long twice = 0;
      for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        twice += ring[i].first * ring[i + 1].second - ring[i + 1].first * ring[i].second;
      areas.push_back(static_cast<double>(twice) / 2.0 / 10000.0);
    }
  }
  return areas;
}

class EaRings : public eafixture::EaWrite {};

TEST_F(EaRings, RingsFollowTheGeometryAndWhatDisagreesIsTold) {
  const std::string object = Ref("Z1");
  const std::vector<Row> rows = {
      {"square with a hole, sides right",
       {{"A", Square(0, 0, 10), true}, {"H", Square(3, 3, 3), false}},
       {-100, 9},
       {},
       {}},
      {"hole digitised the other way, side right",
       {{"A", Square(0, 0, 10), true}, {"H", Clockwise(3, 3, 3), true}},
       {-100, 9},
       {},
       {}},
      {"hole whose declared side is its inside",
       {{"A", Square(0, 0, 10), true}, {"H", Square(3, 3, 3), true}},
       {-100, 9},
       {{50, {object, "", Ref("H", "PAR")}}},
       {}},
      {"hole touching the outline at a node",
       {{"A", Square(0, 0, 10), true}, {"H", {{0, 0}, {3, 1}, {1, 3}, {0, 0}}, false}},
       {-100, 4},
       {},
       {}},
      {"enclave inside a hole: two outer rings",
       {{"A", Square(0, 0, 30), true},
        {"H", Square(5, 5, 20), false},
        {"I", Square(10, 10, 10), true}},
       {-900, 400, -100},
       {},
       {}},
      {"ring declared a hole lying outside: an outer ring",
       {{"A", Square(0, 0, 10), true}, {"H", Square(20, 0, 5), false}},
       {-100, -25},
       {{53, {object, "", Ref("H", "PAR")}}},
       {}},
      {"hole crossing its outer ring",
       {{"A", Square(0, 0, 10), true}, {"H", Square(8, 3, 4), false}},
       {-100, 16},
       {{51, {object, "", "anneaux qui se coupent ou se chevauchent"}}},
       {}},
      {"overlapping outer rings",
       {{"A", Square(0, 0, 10), true}, {"B", Square(5, 5, 10), true}},
       {-100, -100},
       {{51, {object, "", "anneaux qui se coupent ou se chevauchent"}}},
       {}},
      {"bowtie",
       {{"A", {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, true}},
       {0},
       {{51, {object, "", "anneau qui se touche ou se coupe"}}},
       {}},
      {"zero-width spike",
       {{"A", {{0, 0}, {10, 0}, {10, 10}, {10, 20}, {10, 10}, {0, 10}, {0, 0}}, true}},
       {-100},
       {{51, {object, "", "pointe de largeur nulle"}}},
       {}},
      {"hole of no area beside a sound outline",
       {{"A", Square(0, 0, 10), true}, {"H", {{3, 3}, {6, 3}, {3, 3}}, false}},
       {-100},
       {{52, {object, "", "moins de trois points distincts", Ref("H", "PAR")}}},
       {}},
      {"degenerate face: two distinct points",
       {{"A", {{0, 0}, {10, 0}, {0, 0}}, true}},
       {},
       {},
       {"moins de trois points distincts"}},
      {"face of collinear points",
       {{"A", {{0, 0}, {5, 0}, {10, 0}, {0, 0}}, true}},
       {},
       {},
       {"aire nulle, points sur une ligne"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    ParCompo& zone = Compo("ZONE", "EDS");
    Equiv(zone, "ZONE_O", "OBJ");
    Scd("OBJ", "ZONE_O");
    std::vector<eafixture::Block> blocks;
    for (const Arc& arc : row.arcs) {
      std::vector<std::string> points;
      for (auto [x, y] : arc.points)
        points.push_back("+" + std::to_string(x) + ".;+" + std::to_string(y) + ".;");
      blocks.push_back(Par(arc.id, points));
    }
    eafixture::WriteTemp("LOT001V1.PAR", blocks);
    const int face = eafixture::NewObject(Ref("F", "PFE"), EaClassFace);
    for (const Arc& arc : row.arcs)
      Relate(face, arc.faceOnLeft ? EaLinkLeftFace : EaLinkRightFace,
             eafixture::NewObject(Ref(arc.id, "PAR"), EaClassArc));
    Relate(Object("Z1", "ZONE_O"), EaLinkPrimitive, face);
    ASSERT_EQ(EaWriteFed(), 0) << Logs();
    EXPECT_EQ(RingAreas(), row.areas) << eafixture::Asc();
    std::vector<std::string> expected;
    for (const auto& [number, texts] : row.notes) expected.push_back(Line("NT", number, texts));
    if (!row.reason.empty()) {
      expected.push_back(Line("ER", 450, {object, "", row.reason[0]}));
      expected.push_back(Line("ER", 340, {object, "ZONE"}));
    }
    EXPECT_EQ(Errors(), expected);
  }
}

// The notices of a parcel name its IDU beside its reference.
TEST_F(EaRings, ANoticeOfAParcelNamesItsIdu) {
  ParCompo& zone = Compo("ZONE", "EDS");
  Equiv(zone, "ZONE_O", "OBJ");
  const std::string idu = Scd("ATT", "IDU_id");
  Scd("OBJ", "ZONE_O");
  eafixture::WriteTemp("LOT001V1.PAR", {Par("A", {"+0.;+0.;", "+10.;+0.;", "+0.;+0.;"})});
  const int face = eafixture::NewObject(Ref("F", "PFE"), EaClassFace);
  Relate(face, EaLinkLeftFace, eafixture::NewObject(Ref("A", "PAR"), EaClassArc));
  Relate(Object("Z1", "ZONE_O", {{idu, "253540000AK0012"}}), EaLinkPrimitive, face);
  ASSERT_EQ(EaWriteFed(), 0) << Logs();
  EXPECT_TRUE(Has(
      Errors(),
      Line("ER", 450, {Ref("Z1"), " (IDU <253540000AK0012>)", "moins de trois points distincts"})))
      << Logs();
}

}  // namespace

}  // namespace earing_test
}  // namespace
