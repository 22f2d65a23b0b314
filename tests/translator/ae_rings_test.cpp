// FED to EDIGeO: surfaces whose own rings, built by hand, break the ring rule or test it, and
// topology nodes away from their arcs, run through nvt_edigeo: the exit status, the result line,
// the error-log lines of the run and GDAL's reading of the exchange (area and validity of each
// surface). The parameter file is the end-to-end one (tests/data/translator/e2e): ZONE surfaces
// (SURFACE), FMULT 100.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/translator/gdal_shell.h"
#include "tests/translator/nvt_run.h"

namespace {
namespace ae_rings_test {

namespace {

namespace fs = std::filesystem;
using nvt::Message;

const std::string kDates = "15-06-2020,08:30:00,16-06-2020,09:45:30";
const std::string kTopDates = "01-01-2020,00:00:00,02-01-2020,00:00:00";

struct Point {
  int x, y;
};
using Points = std::vector<Point>;

std::string Section(int ordinal, const Points& points, int type = 0) {
  char line[128];
  std::snprintf(line, sizeof line, "1SEC%12d,%12zu,\n", ordinal, points.size());
  std::string text = line;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    std::snprintf(line, sizeof line, "%12d,%12d,\n", points[i].x, points[i].y);
    text += line;
  }
  std::snprintf(line, sizeof line, "%12d,%12d,%12d,%12d;\n", points.back().x, points.back().y, type,
                0);
  return text + line;
}

Points Square(int x, int y, int side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}
Points Clockwise(int x, int y, int side) {
  return {{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}};
}

// Rings joined as FED joins them: each later ring reached from the first's end by a connector
// and left by one back to it.
std::string Rings(const std::vector<Points>& rings) {
  std::string text = Section(1, rings[0]);
  int n = 2;
  for (std::size_t r = 1; r < rings.size(); ++r) {
    text += Section(n++, {rings[0].back(), rings[r].front()}, 500);
    text += Section(n++, rings[r]);
    text += Section(n++, {rings[r].back(), rings[0].back()}, 500);
  }
  return text;
}

std::string Zone(int n, const std::string& sections) {
  return ";9 " + std::to_string(n) + ",ZONE,X" + std::to_string(n) + ";" + kDates + ";  ;\n" +
         sections;
}

std::string TopNode(int n, int x, int y) {
  char line[160];
  std::snprintf(line, sizeof line, ";40%12d,N%d,%12d,%12d;%s;\n", n, n, x, y, kTopDates.c_str());
  return line;
}
std::string TopArc(int n, const Points& points) {
  char line[160];
  std::snprintf(line, sizeof line, ";41%12d,A%d;%s;\n", n, n, kTopDates.c_str());
  return line + Section(1, points);
}
std::string TopLink(const char* kind, int a, int b) {
  return ";" + std::string(kind) + "," + std::to_string(a) + "," + std::to_string(b) + ";\n";
}

// Face 5, a 10 m square of two arcs between nodes 1 (0, 0) and 2 (node2), representing object 10
// or nothing.
std::string SplitSquare(Point node2, bool represents) {
  char face[160];
  std::snprintf(face, sizeof face, ";42%12d,F5;%s;\n", 5, kTopDates.c_str());
  return TopNode(1, 0, 0) + TopNode(2, node2.x, node2.y) +
         TopArc(3, {{0, 0}, {1000, 0}, {1000, 1000}}) +
         TopArc(7, {{1000, 1000}, {0, 1000}, {0, 0}}) + face + TopLink("NOEUDINI", 3, 1) +
         TopLink("NOEUDFIN", 3, 2) + TopLink("FACGAUCH", 3, 5) + TopLink("FACDROIT", 3, 0) +
         TopLink("NOEUDINI", 7, 2) + TopLink("NOEUDFIN", 7, 1) + TopLink("FACGAUCH", 7, 5) +
         TopLink("FACDROIT", 7, 0) + (represents ? ";REPRESPA,10,5;\n" : "") + "FIN\n";
}

using gdal::Output;
using gdal::Shell;

// A closed arc n from node n around `points`, with face `face` on its left or on its right and
// the universe face on the other side.
std::string TopRing(int n, const Points& points, int face, bool left) {
  return TopNode(n, points.front().x, points.front().y) + TopArc(n, points) +
         TopLink("NOEUDINI", n, n) + TopLink("NOEUDFIN", n, n) +
         TopLink(left ? "FACGAUCH" : "FACDROIT", n, face) +
         TopLink(left ? "FACDROIT" : "FACGAUCH", n, 0);
}

// Which faces the topology file declares beside face 5, and what face 6 represents.
enum class Six { kNone, kOfTheObject, kAlone };

// Face 5 (and 6 when asked) with the rings given, representing object 10; face 6 may represent
// nothing.
std::string TopFaces(const std::string& rings, Six six = Six::kNone) {
  char faces[320];
  std::snprintf(faces, sizeof faces, ";42%12d,F5;%s;\n", 5, kTopDates.c_str());
  std::string text = faces;
  std::snprintf(faces, sizeof faces, ";42%12d,F6;%s;\n", 6, kTopDates.c_str());
  if (six != Six::kNone) text += faces;
  return text + rings + ";REPRESPA,10,5;\n" +
         (six == Six::kOfTheObject ? ";REPRESPA,10,6;\n" : "") + "FIN\n";
}

std::string Ae(int number, const std::vector<std::string>& params = {}) {
  return Message("AE", number, params);
}

struct Case {
  const char* name;
  std::string asc;
  std::string top;
  int status;
  int result;                       // "RE" 1 or 2
  std::vector<std::string> errors;  // error-log lines of the run, after the start report
  std::string csv;                  // GDAL's area and validity of each surface
  // The face links of the topology subset, when the row looks at them (FaceLinks).
  std::vector<std::string> sides = {};
};

// The face links the exchange's topology subset holds, in its order, as "<arc> left <face>" or
// "<arc> right <face>": the side is the block's relation (FAC_GCHE, FAC_DRTE), and a block whose
// identifier gives the other kind word is marked.
std::vector<std::string> FaceLinks(const fs::path& vec) {
  std::vector<std::string> links;
  std::ifstream in(vec, std::ios::binary);
  std::string line, id, side;
  std::vector<std::string> parts;
  const auto flush = [&] {
    if (!side.empty() && parts.size() == 2) {
      const bool idSays = id.rfind(side == "left" ? "Compo_LPO_" : "Compo_RPO_", 0) == 0;
      links.push_back(parts[0] + " " + side + " " + parts[1] + (idSays ? "" : " (" + id + ")"));
    }
    id.clear();
    side.clear();
    parts.clear();
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string value = line.size() > 8 ? line.substr(8) : std::string();
    const std::string last = value.substr(value.rfind(';') + 1);
    if (line.rfind("RTY", 0) == 0) flush();
    if (line.rfind("RID", 0) == 0) id = value;
    if (line.rfind("SCP", 0) == 0 && last == "ID_S_RCO_FAC_GCHE") side = "left";
    if (line.rfind("SCP", 0) == 0 && last == "ID_S_RCO_FAC_DRTE") side = "right";
    if (line.rfind("FTP", 0) == 0) parts.push_back(last);
  }
  flush();
  return links;
}

const char* kCrossing = "anneaux qui se coupent ou se chevauchent";

std::vector<Case> Cases() {
  const std::string plainTop = SplitSquare({1000, 1000}, false);
  const std::string zone12 = Zone(12, Section(1, Square(5000, 0, 1000)));
  auto lot = [&](const std::string& sections) {
    return "*****\n" + Zone(10, sections) + zone12 + "FIN\n";
  };
  const std::string leftOut = Ae(1000);
  // Object 10 as the faces of the topology file represent it.
  const std::string topo = "*****\n" + Zone(10, Section(1, Square(0, 0, 1000))) + zone12 + "FIN\n";
  // The same object 10 of a component the model does not map.
  const std::string unmapped = [&] {
    std::string asc = topo;
    return asc.replace(asc.find(",ZONE,"), 6, ",ZONX,");
  }();
  return {
      {"bowtie",
       lot(Section(1, {{0, 0}, {2000, 2000}, {2000, 0}, {0, 1000}, {0, 0}})),
       plainTop,
       0,
       1,
       {Ae(772, {"Objet_10", "", "anneau qui se touche ou se coupe"})},
       "area,valid\n100,\"0\"\n100,\"1\"\n"},
      {"ring of collinear points",
       lot(Section(1, {{0, 0}, {500, 0}, {1000, 0}, {0, 0}})),
       plainTop,
       255,
       2,
       {Ae(770, {"Objet_10", "", "aire nulle, points sur une ligne"}), Ae(458, {"Objet_10"}),
        Ae(331), Ae(741, {"e2e.ASC", "2", "10"}), Ae(1000), Ae(358, {"1"})},
       "area,valid\n100,\"1\"\n"},
      {"zero-width spike",
       lot(Section(
           1, {{0, 0}, {1000, 0}, {1000, 1000}, {1000, 2000}, {1000, 1000}, {0, 1000}, {0, 0}})),
       plainTop,
       0,
       1,
       {Ae(772, {"Objet_10", "", "pointe de largeur nulle"})},
       "area,valid\n100,\"0\"\n100,\"1\"\n"},
      {"two overlapping outer rings",
       lot(Section(1, Square(0, 0, 1000)) + Section(2, Square(500, 500, 1000))),
       plainTop,
       0,
       1,
       {Ae(772, {"Objet_10", "", kCrossing})},
       "area,valid\n200,\"0\"\n100,\"1\"\n"},
      {"hole crossing its outer ring",
       lot(Rings({Square(0, 0, 1000), Clockwise(800, 300, 400)})),
       plainTop,
       0,
       1,
       {Ae(772, {"Objet_10", "", kCrossing})},
       "area,valid\n116,\"0\"\n100,\"1\"\n"},
      {"hole lying outside its outer ring",
       lot(Rings({Square(0, 0, 1000), Clockwise(2000, 0, 500)})),
       plainTop,
       0,
       1,
       {Ae(774, {"Objet_10", "", "Arc_10_3"})},
       "area,valid\n125,\"1\"\n100,\"1\"\n"},
      {"hole turning against its outer ring",
       lot(Rings({Square(0, 0, 1000), Clockwise(300, 300, 300)})),
       plainTop,
       0,
       1,
       {},
       "area,valid\n91,\"1\"\n100,\"1\"\n"},
      {"hole turning with its outer ring: a hole may turn either way",
       lot(Rings({Square(0, 0, 1000), Square(300, 300, 300)})),
       plainTop,
       0,
       1,
       {},
       "area,valid\n91,\"1\"\n100,\"1\"\n"},
      {"hole touching the outline at a node",
       lot(Rings({Square(0, 0, 1000), {{0, 0}, {100, 300}, {300, 100}, {0, 0}}})),
       plainTop,
       0,
       1,
       {},
       "area,valid\n96,\"1\"\n100,\"1\"\n"},
      {"enclave inside a hole",
       lot(Rings({Square(0, 0, 3000), Clockwise(500, 500, 2000), Square(1000, 1000, 1000)})),
       plainTop,
       0,
       1,
       {},
       "area,valid\n600,\"1\"\n100,\"1\"\n"},
      {"hole of no area beside a sound outline",
       lot(Rings({Square(0, 0, 1000), {{300, 300}, {600, 300}, {300, 300}}})),
       plainTop,
       0,
       1,
       {Ae(773, {"Objet_10", "", "moins de trois points distincts", "Arc_10_3"})},
       "area,valid\n100,\"1\"\n100,\"1\"\n"},
      {"topology face whose hole crosses its outer ring",
       topo,
       TopFaces(TopRing(3, Square(0, 0, 1000), 5, true) +
                TopRing(4, Clockwise(800, 300, 400), 5, true)),
       0,
       1,
       {Ae(772, {"Objet_10", "", kCrossing})},
       "area,valid\n116,\"0\"\n100,\"1\"\n"},
      {"topology face with a zero-width spike",
       topo,
       TopFaces(TopRing(
           3, {{0, 0}, {1000, 0}, {1000, 1000}, {1000, 2000}, {1000, 1000}, {0, 1000}, {0, 0}}, 5,
           true)),
       0,
       1,
       {Ae(772, {"Objet_10", "", "pointe de largeur nulle"})},
       "area,valid\n100,\"0\"\n100,\"1\"\n"},
      {"two topology faces of one object overlapping",
       topo,
       TopFaces(
           TopRing(3, Square(0, 0, 1000), 5, true) + TopRing(4, Square(500, 500, 1000), 6, true),
           Six::kOfTheObject),
       0,
       1,
       {Ae(772, {"Objet_10", "", kCrossing})},
       "area,valid\n200,\"0\"\n100,\"1\"\n"},
      {"topology hole lying outside its outer ring",
       topo,
       TopFaces(TopRing(3, Square(0, 0, 1000), 5, true) +
                TopRing(4, Clockwise(2000, 0, 500), 5, true)),
       0,
       1,
       {Ae(776, {"Objet_10", "", "Arc_4"})},
       "area,valid\n125,\"1\"\n100,\"1\"\n",
       {"Arc_3 left Face_5", "Arc_3 right Face_0", "Arc_4 right Face_5", "Arc_4 left Face_0"}},
      {"topology hole declared on its inner side",
       topo,
       TopFaces(TopRing(3, Square(0, 0, 1000), 5, true) +
                TopRing(4, Clockwise(300, 300, 300), 5, false)),
       0,
       1,
       {Ae(777, {"Objet_10", "", "Arc_4"})},
       "area,valid\n91,\"1\"\n100,\"1\"\n",
       {"Arc_3 left Face_5", "Arc_3 right Face_0", "Arc_4 left Face_5", "Arc_4 right Face_0"}},
      {"topology outer ring declared on its inner side",
       topo,
       TopFaces(TopRing(3, Square(0, 0, 1000), 5, false) +
                TopRing(4, Clockwise(300, 300, 300), 5, true)),
       0,
       1,
       {Ae(776, {"Objet_10", "", "Arc_3"})},
       "area,valid\n91,\"1\"\n100,\"1\"\n",
       {"Arc_3 left Face_5", "Arc_3 right Face_0", "Arc_4 left Face_5", "Arc_4 right Face_0"}},
      {"topology face whose two holes both declare their inner side",
       topo,
       TopFaces(TopRing(3, Square(0, 0, 1000), 5, true) +
                TopRing(4, Clockwise(200, 200, 200), 5, false) +
                TopRing(8, Clockwise(600, 600, 200), 5, false)),
       0,
       1,
       {Ae(777, {"Objet_10", "", "Arc_4"}), Ae(777, {"Objet_10", "", "Arc_8"})},
       "area,valid\n92,\"1\"\n100,\"1\"\n",
       {"Arc_3 left Face_5", "Arc_3 right Face_0", "Arc_4 left Face_5", "Arc_4 right Face_0",
        "Arc_8 left Face_5", "Arc_8 right Face_0"}},
      {"topology arc shared by two faces, one declared on the wrong side",
       topo,
       [] {
         // Faces 5 and 6 both lie inside the counter-clockwise arc 3, which declares 6 on its
         // right: 6's link alone is turned.
         std::string top = TopFaces(TopNode(3, 0, 0) + TopArc(3, Square(0, 0, 1000)) +
                                        TopLink("NOEUDINI", 3, 3) + TopLink("NOEUDFIN", 3, 3) +
                                        TopLink("FACGAUCH", 3, 5) + TopLink("FACDROIT", 3, 6),
                                    Six::kAlone);
         return top.insert(top.find("FIN\n"), ";REPRESPA,12,6;\n");
       }(),
       0,
       1,
       {Ae(776, {"Objet_12", "", "Arc_3"})},
       "area,valid\n100,\"1\"\n100,\"1\"\n",
       {"Arc_3 left Face_5", "Arc_3 left Face_6"}},
      {"topology face declared on the wrong side, of an object the lot does not hold",
       topo,
       [] {
         std::string top = TopFaces(TopRing(3, Square(0, 0, 1000), 5, false));
         return top.replace(top.find("REPRESPA,10,5"), 13, "REPRESPA,11,5");
       }(),
       255,
       2,
       {Ae(728, {"e2e1.TOP", "14", "11"}), Ae(785, {"Face_5", "11", "Arc_3"}), Ae(358, {"1"})},
       "area,valid\n100,\"1\"\n100,\"1\"\n",
       {"Arc_3 left Face_5", "Arc_3 right Face_0"}},
      {"topology face declared on the wrong side, of an object of a component not mapped",
       unmapped,
       TopFaces(TopRing(3, Square(0, 0, 1000), 5, false)),
       0,
       1,
       {Ae(751, {"e2e.ASC", "1", "ZONX"}), Ae(785, {"Face_5", "10", "Arc_3"})},
       "area,valid\n100,\"1\"\n",
       {"Arc_3 left Face_5", "Arc_3 right Face_0"}},
      {"topology hole of no area, of an object of a component not mapped",
       unmapped,
       TopFaces(TopRing(3, Square(0, 0, 1000), 5, true) +
                TopRing(9, {{300, 300}, {600, 300}, {300, 300}}, 5, true)),
       0,
       1,
       {Ae(751, {"e2e.ASC", "1", "ZONX"}),
        Ae(787, {"Face_5", "10", "moins de trois points distincts", "Arc_9"})},
       "area,valid\n100,\"1\"\n",
       {"Arc_3 left Face_5", "Arc_3 right Face_0", "Arc_9 right Face_0"}},
      {"topology face of no object whose outline and hole declare their inner sides",
       topo,
       TopFaces(TopRing(3, Square(0, 0, 1000), 5, true) +
                    TopRing(8, Square(2000, 0, 1000), 6, false) +
                    TopRing(9, Clockwise(2300, 300, 300), 6, false),
                Six::kAlone),
       0,
       1,
       {Ae(780, {"Face_6", "Arc_8"}), Ae(781, {"Face_6", "Arc_9"})},
       "area,valid\n100,\"1\"\n100,\"1\"\n",
       {"Arc_3 left Face_5", "Arc_3 right Face_0", "Arc_8 left Face_6", "Arc_8 right Face_0",
        "Arc_9 left Face_6", "Arc_9 right Face_0"}},
      {"topology face of no object with a hole of no area",
       topo,
       TopFaces(TopRing(3, Square(0, 0, 1000), 5, true) +
                    TopRing(8, Square(2000, 0, 1000), 6, true) +
                    TopRing(9, {{2300, 300}, {2600, 300}, {2300, 300}}, 6, true),
                Six::kAlone),
       0,
       1,
       {Ae(782, {"Face_6", "moins de trois points distincts", "Arc_9"})},
       "area,valid\n100,\"1\"\n100,\"1\"\n",
       {"Arc_3 left Face_5", "Arc_3 right Face_0", "Arc_8 left Face_6", "Arc_8 right Face_0",
        "Arc_9 right Face_0"}},
      {"topology face of no object crossing itself",
       topo,
       TopFaces(
           TopRing(3, Square(0, 0, 1000), 5, true) +
               TopRing(8, {{2000, 0}, {4000, 2000}, {4000, 0}, {2000, 1000}, {2000, 0}}, 6, true),
           Six::kAlone),
       0,
       1,
       {Ae(783, {"Face_6", "anneau qui se touche ou se coupe"})},
       "area,valid\n100,\"1\"\n100,\"1\"\n",
       {"Arc_3 left Face_5", "Arc_3 right Face_0", "Arc_8 left Face_6", "Arc_8 right Face_0"}},
      {"topology face with a sound hole",
       topo,
       TopFaces(TopRing(3, Square(0, 0, 1000), 5, true) +
                TopRing(4, Clockwise(300, 300, 300), 5, true)),
       0,
       1,
       {},
       "area,valid\n91,\"1\"\n100,\"1\"\n",
       {"Arc_3 left Face_5", "Arc_3 right Face_0", "Arc_4 left Face_5", "Arc_4 right Face_0"}},
      {"topology face of no area beside a face with area",
       topo,
       TopFaces(TopRing(3, Square(0, 0, 1000), 5, true) +
                    TopRing(4, {{2000, 0}, {2500, 0}, {3000, 0}, {2000, 0}}, 6, true),
                Six::kOfTheObject),
       0,
       1,
       {Ae(779, {"Objet_10", "", "Face_6", "aire nulle, points sur une ligne"})},
       "area,valid\n100,\"1\"\n100,\"1\"\n"},
      {"topology hole of no area beside a sound outline",
       topo,
       TopFaces(TopRing(3, Square(0, 0, 1000), 5, true) +
                TopRing(4, {{300, 300}, {600, 300}, {300, 300}}, 5, true)),
       0,
       1,
       {Ae(773, {"Objet_10", "", "moins de trois points distincts", "Arc_4"})},
       "area,valid\n100,\"1\"\n100,\"1\"\n",
       {"Arc_3 left Face_5", "Arc_3 right Face_0", "Arc_4 right Face_0"}},
      {"topology face of collinear points",
       topo,
       TopFaces(TopRing(3, {{0, 0}, {500, 0}, {1000, 0}, {0, 0}}, 5, true)),
       255,
       2,
       {Ae(770, {"Objet_10", "", "aire nulle, points sur une ligne"}), Ae(458, {"Objet_10"}),
        Ae(331), Ae(741, {"e2e.ASC", "2", "10"}), Ae(1000), Ae(358, {"1"})},
       "area,valid\n100,\"1\"\n"},
      {"topology object represented by the universe face",
       topo,
       [] {
         std::string top = TopFaces(TopRing(3, Square(0, 0, 1000), 5, true));
         return top.replace(top.find("REPRESPA,10,5"), 13, "REPRESPA,10,0");
       }(),
       255,
       2,
       {Ae(778, {"Objet_10", ""}), Ae(458, {"Objet_10"}), Ae(331), Ae(741, {"e2e.ASC", "2", "10"}),
        Ae(1000), Ae(358, {"1"})},
       "area,valid\n100,\"1\"\n"},
      {"topology node away from the end of its arcs",
       "*****\n" + Zone(10, Section(1, Square(0, 0, 1000))) + zone12 + "FIN\n",
       SplitSquare({1000, 2000}, true),
       255,
       2,
       {Ae(775, {"e2e1.TOP", "15", "Noeud_2", "1000 2000", "Arc_3", "1000 1000"}),
        Ae(775, {"e2e1.TOP", "18", "Noeud_2", "1000 2000", "Arc_7", "1000 1000"}), Ae(358, {"2"})},
       "area,valid\n100,\"1\"\n100,\"1\"\n"},
  };
}

// Each case is a test of its own, run beside the others.
using Row = nvt::Row<&Cases>;

class AeRings : public nvt::Scratch, public ::testing::WithParamInterface<Row> {};

TEST_P(AeRings, EachSurfaceIsJudgedByTheRingRuleAndSaysWhatDisagrees) {
  const Case& c = nvt::TableOnce<&Cases>()[GetParam().index];
  const std::vector<std::string> args = {"-s", "AE", "-p",     "e2e", "-e",
                                         "E2", "-l", "LOT002", "-a",  "e2e"};
  fs::copy_file(fs::path(NORVA_TEST_DATA) / "translator/e2e/e2e.par", dir_ / "e2e.par");
  std::ofstream(dir_ / "e2e.ASC", std::ios::binary) << c.asc;
  std::ofstream(dir_ / "e2e.RLT", std::ios::binary) << "FIN\n";
  std::ofstream(dir_ / "e2e1.TOP", std::ios::binary) << c.top;
  EXPECT_EQ(Run(NVT_EDIGEO, args), c.status) << nvt::Bytes(dir_ / "E2_echange.err");
  ASSERT_NO_FATAL_FAILURE(ExpectLogs("E2", c.result, c.errors));
  if (!c.sides.empty()) {
    EXPECT_EQ(FaceLinks(dir_ / "LOT00200.VEC"), c.sides);
  }
  if (!gdal::Installed()) GTEST_SKIP() << "ogr2ogr not found: the exchange was not read back";
  const Output csv = Shell(dir_,
                           "ogr2ogr -f CSV /vsistdout/ EDIGEOE2.THF -dialect SQLite -sql "
                           "'SELECT ROUND(ST_Area(GEOMETRY), 2) AS area, ST_IsValid(GEOMETRY) "
                           "AS valid FROM SURFACE'");
  EXPECT_EQ(csv.out, c.csv);
}

INSTANTIATE_TEST_SUITE_P(Rings, AeRings, ::testing::ValuesIn(nvt::Rows<&Cases>()));

}  // namespace

}  // namespace ae_rings_test
}  // namespace
