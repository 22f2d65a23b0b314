// Whole FED to EDIGeO runs of nvt_edigeo on small damaged or unusual FED lots, one per case:
// the exit status, the result line, the error-log lines between the start report and the end
// report, and what GDAL reads from the exchange (areas through OGR SQL). Then the runs that must
// leave nothing but their logs: one that fails part-way, one ended by SIGINT and one that fills
// its file system. The parameter file is the end-to-end one (tests/data/translator/e2e): ZONE
// surfaces (SURFACE), ROUTE lines (TRONCON), ENS non-graphic points (POINT_E), FMULT 100.
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/translator/fedlot_view.h"
#include "tests/translator/nvt_run.h"

namespace {
namespace ae_lots_test {

namespace {

namespace fs = std::filesystem;
using nvt::Message;

const std::string kDates = "15-06-2020,08:30:00,16-06-2020,09:45:30";

struct Point {
  int x, y;
};

// One section: its header, its points and the closing line with the section type.
std::string Section(int ordinal, const std::vector<Point>& points, int type = 0) {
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

std::vector<Point> Square(int x, int y, int side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

std::string Object(const char* head, int n, const char* component, const std::string& body,
                   bool trailer = true) {
  return ";" + std::string(head) + std::to_string(n) + "," + component + ",X" + std::to_string(n) +
         ";" + kDates + ";" + (trailer ? "  ;" : "") + "\n" + body;
}

std::string Zone(int n, const std::string& sections) { return Object("9 ", n, "ZONE", sections); }

// A topology file: nodes 1 and 2, closed arcs 3 (face 5) and 4 (face 6), 10 m squares, and
// the REPRESPA links given.
std::string Topology(const std::string& links) {
  const std::string dates = "01-01-2020,00:00:00,02-01-2020,00:00:00";
  return ";40           1,N1,           0,           0;" + dates + ";\n" +
         ";40           2,N2,        2000,           0;" + dates + ";\n" + ";41           3,A3;" +
         dates + ";\n" + Section(1, Square(0, 0, 1000)) + ";41           4,A4;" + dates + ";\n" +
         Section(1, Square(2000, 0, 1000)) + ";42           5,F5;" + dates +
         ";\n;42           6,F6;" + dates + ";\n" +
         ";NOEUDINI,3,1;\n;NOEUDFIN,3,1;\n;FACGAUCH,3,5;\n;FACDROIT,3,0;\n"
         ";NOEUDINI,4,2;\n;NOEUDFIN,4,2;\n;FACGAUCH,4,6;\n;FACDROIT,4,0;\n" +
         links + "FIN\n";
}

// A section whose header declares `declared` points, whatever it holds.
std::string SectionDeclaring(int ordinal, const std::vector<Point>& points, int declared) {
  const std::string text = Section(ordinal, points);
  char line[64];
  std::snprintf(line, sizeof line, "1SEC%12d,%12d,\n", ordinal, declared);
  return line + text.substr(text.find('\n') + 1);
}

const std::string kTopDates = "01-01-2020,00:00:00,02-01-2020,00:00:00";

std::string TopNode(int n, int x, int y) {
  char line[160];
  std::snprintf(line, sizeof line, ";40%12d,N%d,%12d,%12d;%s;\n", n, n, x, y, kTopDates.c_str());
  return line;
}
std::string TopArc(int n, const std::vector<Point>& points) {
  char line[160];
  std::snprintf(line, sizeof line, ";41%12d,A%d;%s;\n", n, n, kTopDates.c_str());
  return line + Section(1, points);
}
std::string TopFace(int n) {
  char line[160];
  std::snprintf(line, sizeof line, ";42%12d,F%d;%s;\n", n, n, kTopDates.c_str());
  return line;
}
std::string TopLink(const char* kind, int a, int b) {
  return ";" + std::string(kind) + "," + std::to_string(a) + "," + std::to_string(b) + ";\n";
}

// Face 5, a 10 m square of two arcs (3 along the bottom and the right side, 7 back along the
// top and the left side, lines 3 and 8), represents object 10; `extra` goes before its REPRESPA
// link, from line 22.
std::string SplitSquare(const std::string& extra = "") {
  return TopNode(1, 0, 0) + TopNode(2, 1000, 1000) + TopArc(3, {{0, 0}, {1000, 0}, {1000, 1000}}) +
         TopArc(7, {{1000, 1000}, {0, 1000}, {0, 0}}) + TopFace(5) + TopLink("NOEUDINI", 3, 1) +
         TopLink("NOEUDFIN", 3, 2) + TopLink("FACGAUCH", 3, 5) + TopLink("FACDROIT", 3, 0) +
         TopLink("NOEUDINI", 7, 2) + TopLink("NOEUDFIN", 7, 1) + TopLink("FACGAUCH", 7, 5) +
         TopLink("FACDROIT", 7, 0) + extra + ";REPRESPA,10,5;\nFIN\n";
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A ring, a connector to a second ring, the second ring and the connector back.
std::string WithInnerRing(const std::vector<Point>& outer, const std::vector<Point>& inner) {
  return Section(1, outer) + Section(2, {outer.back(), inner.front()}, 500) + Section(3, inner) +
         Section(4, {inner.back(), outer.back()}, 500);
}

struct Case {
  const char* name;
  std::string asc;                  // the .ASC file
  std::string links;                // REPRESPA records of the topology file
  int status;                       // exit status
  int result;                       // "RE" 1 or 2
  std::vector<std::string> errors;  // error-log lines of the run, after the start report
  std::string sql;                  // OGR SQL on the exchange, and the CSV it gives
  std::string csv;
  std::string rlt = "FIN\n";  // the .RLT file
  std::string top{};          // the topology file, when not Topology(links)
};

std::string Ae(int number, const std::vector<std::string>& params = {}) {
  return Message("AE", number, params);
}

std::vector<Case> Cases() {
  const std::string kRule = Ae(1000);
  const std::string two =
      Zone(10, Section(1, Square(0, 0, 1000))) + Zone(12, Section(1, Square(2000, 0, 1000)));
  const std::string areas = "SELECT OGR_GEOM_AREA AS area FROM SURFACE";
  // Read through the SQLite dialect, which has the validity test.
  const std::string validAreas =
      "SELECT ST_Area(GEOMETRY) AS area, ST_IsValid(GEOMETRY) AS valid FROM SURFACE";
  const std::string zone12 = Zone(12, Section(1, Square(2000, 0, 1000)));
  const std::string route11 = Object("9 ", 11, "ROUTE", Section(1, {{0, 0}, {500, 0}}));
  const std::string dropped = "SELECT COUNT(*) AS n FROM TRONCON";
  std::string reprs;
  for (int i = 0; i < 101; ++i) reprs += "2CODE_R,NG2,Un;\n";
  return {
      {"section count lower than its point lines",
       "*****\n" + Zone(10, SectionDeclaring(1, Square(0, 0, 1000), 3)) + zone12 + "FIN\n",
       "",
       255,
       2,
       {Ae(350, {"e2e.ASC", "2", "section 1 : 3 points annonc\xE9s, 5 lignes de points"}),
        Ae(358, {"1"})},
       validAreas,
       "area,valid\n100,\"1\"\n"},
      {"section ordinals not running 1, 2",
       "*****\n" + Zone(10, Section(1, Square(0, 0, 2000)) + Section(3, Square(500, 500, 1000))) +
           zone12 + "FIN\n",
       "",
       255,
       2,
       {Ae(350, {"e2e.ASC", "2",
                 "section 2 num\xE9rot\xE9"
                 "e 3"}),
        Ae(358, {"1"})},
       validAreas,
       "area,valid\n100,\"1\"\n"},
      {"FACGAUCH naming a face that does not exist",
       "*****\n" + two + "FIN\n",
       "",
       255,
       2,
       {Ae(720, {"e2e1.TOP", "20", "FACGAUCH", "Face_99"}), Ae(722, {"e2e1.TOP", "Face_5"}),
        Ae(356, {"Objet_10", "Face_5"}), Ae(331), Ae(741, {"e2e.ASC", "2", "10"}), kRule,
        Ae(358, {"3"})},
       validAreas,
       "area,valid\n100,\"1\"\n",
       "FIN\n",
       Replaced(SplitSquare(), ";FACGAUCH,7,5;", ";FACGAUCH,7,99;")},
      {"two arcs given one number",
       "*****\n" + two + "FIN\n",
       "",
       255,
       2,
       {Ae(719, {"e2e1.TOP", "8", "Arc_3"}), Ae(720, {"e2e1.TOP", "18", "NOEUDINI", "Arc_7"}),
        Ae(720, {"e2e1.TOP", "19", "NOEUDFIN", "Arc_7"}),
        Ae(720, {"e2e1.TOP", "20", "FACGAUCH", "Arc_7"}),
        Ae(720, {"e2e1.TOP", "21", "FACDROIT", "Arc_7"}), Ae(722, {"e2e1.TOP", "Face_5"}),
        Ae(356, {"Objet_10", "Face_5"}), Ae(331), Ae(741, {"e2e.ASC", "2", "10"}), kRule,
        Ae(358, {"7"})},
       validAreas,
       "area,valid\n100,\"1\"\n",
       "FIN\n",
       Replaced(SplitSquare(), ";41           7,A7;", ";41           3,A7;")},
      {"NOEUDINI naming a node that does not exist",
       "*****\n" + two + "FIN\n",
       "",
       255,
       2,
       {Ae(720, {"e2e1.TOP", "14", "NOEUDINI", "Noeud_9"}), Ae(358, {"1"})},
       validAreas,
       "area,valid\n100,\"1\"\n100,\"1\"\n",
       "FIN\n",
       Replaced(SplitSquare(), ";NOEUDINI,3,1;", ";NOEUDINI,3,9;")},
      {"two closed sections without a connector",
       "*****\n" + Zone(10, Section(1, Square(0, 0, 2000)) + Section(2, Square(500, 500, 1000))) +
           "FIN\n",
       "",
       0,
       1,
       {},
       validAreas,
       "area,valid\n300,\"1\"\n"},
      {"zero-length arc in a topology file",
       "*****\n" + two + "FIN\n",
       "",
       0,
       1,
       {Ae(724, {"e2e1.TOP", "22", "Arc_8"})},
       validAreas,
       "area,valid\n100,\"1\"\n100,\"1\"\n",
       "FIN\n",
       SplitSquare(TopArc(8, {{0, 0}, {0, 0}}) + TopLink("FACGAUCH", 8, 5) +
                   TopLink("FACDROIT", 8, 0))},
      {"face made only of a zero-length arc",
       "*****\n" + two + "FIN\n",
       "",
       255,
       2,
       {Ae(724, {"e2e1.TOP", "22", "Arc_8"}), Ae(723, {"e2e1.TOP", "Face_6"}),
        Ae(356, {"Objet_12", "Face_6"}), Ae(331), Ae(741, {"e2e.ASC", "9", "12"}), kRule,
        Ae(358, {"2"})},
       validAreas,
       "area,valid\n100,\"1\"\n",
       "FIN\n",
       SplitSquare(TopArc(8, {{2000, 0}, {2000, 0}}) + TopFace(6) + TopLink("FACGAUCH", 8, 6) +
                   TopLink("FACDROIT", 8, 0) + ";REPRESPA,12,6;\n")},
      {"REPRESPA naming an object the lot does not hold",
       "*****\n" + zone12 + "FIN\n",
       ";REPRESPA,77,5;\n",
       255,
       2,
       {Ae(728, {"e2e1.TOP", "27", "77"}), Ae(358, {"1"})},
       validAreas,
       "area,valid\n100,\"1\"\n"},
      {"face whose arcs do not close",
       "*****\n" + two + "FIN\n",
       "",
       255,
       2,
       {Ae(722, {"e2e1.TOP", "Face_5"}), Ae(356, {"Objet_10", "Face_5"}), Ae(331),
        Ae(741, {"e2e.ASC", "2", "10"}), kRule, Ae(358, {"2"})},
       validAreas,
       "area,valid\n100,\"1\"\n",
       "FIN\n",
       Replaced(SplitSquare(), ";FACGAUCH,7,5;", ";FACGAUCH,7,0;")},
      {"relation naming an object the lot does not hold",
       "*****\n" + route11 + zone12 + "FIN\n",
       "",
       255,
       2,
       {Ae(718, {"e2e.RLT", "2", "9999"}), Ae(358, {"1"})},
       dropped,
       "n,\n\"1\"\n",
       ";SPLRELAT,2,11,12,R_RLS;\n;SPLRELAT,2,9999,12,R_RLS;\nFIN\n"},
      {"two records with one key",
       "*****\n" + two + Zone(10, Section(1, Square(4000, 0, 1000))) + "FIN\n",
       "",
       255,
       2,
       {Ae(719, {"e2e.ASC", "16", "Objet_10"}), Ae(358, {"1"})},
       validAreas,
       "area,valid\n100,\"1\"\n100,\"1\"\n"},
      {"label text going on after its semicolon",
       "*****\n" +
           Object("9 ", 11, "ROUTE",
                  Section(1, {{0, 0}, {500, 0}}) + "2NOM,TL7,100,100,0,RC1,TC1,P00;0003;\n") +
           zone12 + "FIN\n",
       "",
       255,
       2,
       {Ae(350, {"e2e.ASC", "2",
                 "caract\xE8res apr\xE8s le \xAB ; \xBB qui termine le texte \xAB P00;0003; \xBB"}),
        Ae(358, {"1"})},
       validAreas,
       "area,valid\n100,\"1\"\n"},
      {"label text shorter than its count",
       "*****\n" +
           Object("9 ", 11, "ROUTE",
                  Section(1, {{0, 0}, {500, 0}}) + "2NOM,TL9,100,100,0,RC1,TC1,P000003;\n") +
           "FIN\n",
       "",
       0,
       1,
       {Ae(725, {"e2e.ASC", "2", "11", "NOM", "P000003", "7", "9"})},
       dropped,
       "n,\n\"1\"\n"},
      // A labelled value that its exchange placed nowhere, as EDIGeO to FED writes it: the value
      // and no label.
      {"labelled value written without a position",
       "*****\n" +
           Object("9 ", 11, "ROUTE", Section(1, {{0, 0}, {500, 0}}) + "2NOM,NG7,P000003;\n") +
           "FIN\n",
       "",
       0,
       1,
       {},
       "SELECT NOM_ID FROM TRONCON",
       "NOM_ID,\nP000003\n"},
      {"value outside the attribute's codes",
       "*****\n" + Object("5 ", 13, "ENS", "2CODE_R,NG5,Trois;\n") + "FIN\n",
       "",
       255,
       2,
       {Ae(625), Ae(726, {"e2e.ASC", "2", "13", "Trois", "CODE_ATT"}), Ae(662, {"Objet_13"}), kRule,
        Ae(358, {"1"})},
       "SELECT COUNT(*) AS n FROM POINT_E",
       "n,\n\"1\"\n"},
      {"record past 100 representations",
       "*****\n" + Object("5 ", 13, "ENS", reprs) + zone12 + "FIN\n",
       "",
       255,
       2,
       {Ae(350, {"e2e.ASC", "2", "plus de 100 repr\xE9sentations"}), Ae(358, {"1"})},
       validAreas,
       "area,valid\n100,\"1\"\n"},
      {"stray line after a whole record",
       "*****\n;3          13,SYMB, ,         100,         100,           0;" + kDates +
           ";  ;\nzzz\n" + zone12 + "FIN\n",
       "",
       255,
       2,
       {Ae(716, {"e2e.ASC", "3", "ligne illisible hors de tout enregistrement", "zzz"}),
        Ae(358, {"1"})},
       "SELECT COUNT(*) AS n FROM BORNE",
       "n,\n\"1\"\n"},
      {"empty .ASC file", "", "", 255, 2, {Ae(740, {"e2e.ASC"}), Ae(358, {"1"})}, "", ""},
      {"UTF-8 byte order mark",
       "\xEF\xBB\xBF*****\n" + Zone(10, Section(1, Square(0, 0, 1000))) + "FIN\n",
       "",
       0,
       1,
       {Ae(717, {"e2e.ASC"})},
       validAreas,
       "area,valid\n100,\"1\"\n"},
      {"cut before FIN",
       "*****\n" + two + ";9          14,ZONE,Z14;15-06-20",
       "",
       255,
       2,
       {Ae(350, {"e2e.ASC", "16", "caract\xE8res illisibles \xAB 15-06-20 \xBB"}),
        Ae(351, {"e2e.ASC", "16"}), Ae(358, {"2"})},
       areas,
       "area,\n100\n100\n"},
      {"garbled point line",
       "*****\n" + Zone(10, Section(1, Square(0, 0, 1000))) + ";9          12,ZONE,Z12;" + kDates +
           ";  ;\n1SEC 1, 5,\n12ab34,  5x6,\n" +
           "        2000,           0,\n        2000,        1000,\n           0,        1000,\n"
           "           0,           0,           0,           0;\n" +
           Zone(14, Section(1, Square(2000, 0, 1000))) + "FIN\n",
       "",
       255,
       2,
       {Ae(350, {"e2e.ASC", "9", "erreur de syntaxe pr\xE8s de \xAB 12ab34, \xBB"}),
        Ae(358, {"1"})},
       areas,
       "area,\n100\n100\n"},
      {"unreadable header line",
       "*****\n;9          12,ZO NE,Z12;" + kDates + ";  ;\n" + Section(1, Square(0, 0, 1000)) +
           Zone(14, Section(1, Square(2000, 0, 1000))) + "FIN\n",
       "",
       255,
       2,
       {Ae(350, {"e2e.ASC", "2",
                 "caract\xE8res illisibles \xAB ZO NE,Z12;15-06-2020,08:30:00,16-06-2020 \xBB"}),
        Ae(358, {"1"})},
       areas,
       "area,\n100\n"},
      {"UTF-8 text",
       "*****\n" +
           Object("5 ", 13, "ENS",
                  "2CODE_R,NG5,Rue de l'\xC3\x89"
                  "cole;\n") +
           "FIN\n",
       "",
       255,
       2,
       {Ae(350, {"e2e.ASC", "2",
                 "caract\xE8res illisibles \xAB Rue de l'\xC3\x89"
                 "cole; \xBB"}),
        Ae(358, {"1"})},
       "",
       ""},
      {"record without trailer carrying an NG value",
       "*****\n" + Object("5 ", 13, "ENS", "2CODE_R,NG2,Un;\n", false) + "FIN\n",
       "",
       0,
       1,
       {},
       "SELECT CODE_ID FROM POINT_E",
       "CODE_ID,\n\"1\"\n"},
      {"object split over two REPRESPA links",
       "*****\n" + Zone(10, Section(1, Square(0, 0, 1000))) + "FIN\n",
       ";REPRESPA,10,5;\n;REPRESPA,10,6;\n",
       0,
       1,
       {},
       areas,
       "area,\n200\n"},
      {"every object represented by topology",
       "*****\n" + Zone(10, Section(1, Square(0, 0, 1000))) + "FIN\n",
       ";REPRESPA,10,5;\n",
       0,
       1,
       {},
       areas,
       "area,\n100\n"},
      {"counter-clockwise hole",
       "*****\n" + Zone(10, WithInnerRing(Square(0, 0, 2000), Square(500, 500, 1000))) + "FIN\n",
       "",
       0,
       1,
       {},
       areas,
       "area,\n300\n"},
      {"zero-length arc",
       "*****\n" +
           Zone(10, Section(1, {{0, 0}, {2000, 0}, {2000, 2000}}) +
                        Section(2, {{2000, 2000}, {2000, 2000}}) +
                        Section(3, {{2000, 2000}, {0, 2000}, {0, 0}})) +
           "FIN\n",
       "",
       0,
       1,
       {Ae(354, {"Objet_10", "Arc_10_2"})},
       areas,
       "area,\n400\n"},
      {"ring of two distinct points",
       "*****\n" + Zone(10, Section(1, {{0, 0}, {1000, 0}, {0, 0}})) +
           Zone(12, Section(1, Square(2000, 0, 1000))) + "FIN\n",
       "",
       255,
       2,
       {Ae(770, {"Objet_10", "", "moins de trois points distincts"}), Ae(458, {"Objet_10"}),
        Ae(331), Ae(741, {"e2e.ASC", "2", "10"}), kRule, Ae(358, {"1"})},
       areas,
       "area,\n100\n"},
      {"line listed by REPRESPA",
       "*****\n" + Object("9 ", 11, "ROUTE", Section(1, {{0, 0}, {500, 0}})) + "FIN\n",
       ";REPRESPA,11,3;\n",
       0,
       1,
       {},
       "SELECT OGR_GEOM_WKT AS wkt FROM TRONCON",
       "wkt,\n\"LINESTRING (0 0,10 0,10 10,0 10,0 0)\"\n"},
      {"REPRESPA naming an arc never written",
       "*****\n" + Object("9 ", 11, "ROUTE", Section(1, {{0, 0}, {500, 0}})) +
           Zone(12, Section(1, Square(2000, 0, 1000))) + "FIN\n",
       ";REPRESPA,11,50;\n",
       255,
       2,
       {Ae(356, {"Objet_11", "Arc_50"}), Ae(331), Ae(741, {"e2e.ASC", "2", "11"}), kRule,
        Ae(358, {"1"})},
       areas,
       "area,\n100\n"},
  };
}

struct Output {
  int status = -1;
  std::string out;
};

Output Shell(const fs::path& dir, const std::string& command) {
  Output result;
  std::FILE* pipe = popen(("cd '" + dir.string() + "' && " + command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.out.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool HaveGdal() { return std::system("command -v ogr2ogr >/dev/null 2>&1") == 0; }

const std::vector<std::string> kArgs = {"-s", "AE", "-p",     "e2e", "-e",
                                        "E2", "-l", "LOT002", "-a",  "e2e"};

class AeLots : public nvt::Scratch {
 protected:
  void Lot(const fs::path& dir, const std::string& asc, const std::string& links) {
    fs::copy_file(fs::path(NORVA_TEST_DATA) / "translator/e2e/e2e.par", dir / "e2e.par");
    std::ofstream(dir / "e2e.ASC", std::ios::binary) << asc;
    std::ofstream(dir / "e2e.RLT", std::ios::binary) << "FIN\n";
    std::ofstream(dir / "e2e1.TOP", std::ios::binary) << Topology(links);
  }
  void Lot(const fs::path& dir, const Case& c) {
    Lot(dir, c.asc, c.links);
    std::ofstream(dir / "e2e.RLT", std::ios::binary) << c.rlt;
    if (!c.top.empty()) std::ofstream(dir / "e2e1.TOP", std::ios::binary) << c.top;
  }
  // The files left in dir, but the lot itself.
  static std::set<std::string> Left(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("e2e", 0) != 0) names.insert(name);
    }
    return names;
  }
  // A run of the program under time(1) in the folder given, which says its peak resident memory
  // once the run ends; ASan keeps no quarantine, so that the peak follows what the run holds
  // and not what it freed. Measured by time(1), whose own child it is: a child forked from this
  // process would count this process's memory in its peak, and that grows with the tests run
  // before. Runs in folders of their own can go on side by side.
  struct PeakRun {
    pid_t pid;
    fs::path peak;
  };
  PeakRun StartPeak(const fs::path& dir, const std::vector<std::string>& args, nvt::Env env) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.emplace_back("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") +
                                         ":quarantine_size_mb=0:detect_leaks=0");
    const fs::path peak = dir.parent_path() / (dir.filename().string() + ".peak");
    std::vector<std::string> timed = {"-f", "%M", "-o", peak.string(), NVT_EDIGEO};
    timed.insert(timed.end(), args.begin(), args.end());
    const fs::path saved = dir_;
    dir_ = dir;
    const pid_t pid = Start("/usr/bin/time", timed, env);
    dir_ = saved;
    return {pid, peak};
  }
  // The run's peak in KiB; exitCode gets its exit status.
  static long EndPeak(const PeakRun& run, int* exitCode) {
    int status = 0;
    EXPECT_EQ(waitpid(run.pid, &status, 0), run.pid);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The last line: a run that fails has it said on a line before.
    long kib = 0;
    std::ifstream lines(run.peak);
    for (std::string line; std::getline(lines, line);) kib = std::atol(line.c_str());
    EXPECT_GT(kib, 0) << "no peak from time(1)";
    return kib;
  }
  long PeakKiB(const std::vector<std::string>& args, nvt::Env env, int* exitCode) {
    return EndPeak(StartPeak(dir_, args, std::move(env)), exitCode);
  }
  // The lines of a log of the run made in the folder given.
  static std::vector<std::string> LogIn(const fs::path& dir, const std::string& name) {
    return nvt::Lines(dir / name);
  }
};

const std::set<std::string> kLogsOnly = {"E2_echange.err", "E2_echange.err.mtfl", "E2_echange.res",
                                         "init_echange.err"};

// Each case is a test of its own, run beside the others.
using Row = nvt::Row<&Cases>;

class AeLotsCase : public AeLots, public ::testing::WithParamInterface<Row> {};

TEST_P(AeLotsCase, EachRunSaysWhatItLeftOutAndTheExchangeHoldsTheRest) {
  const Case c = Cases()[GetParam().index];
  Lot(dir_, c);
  EXPECT_EQ(Run(NVT_EDIGEO, kArgs), c.status) << nvt::Bytes(dir_ / "E2_echange.err");
  ASSERT_NO_FATAL_FAILURE(ExpectLogs("E2", c.result, c.errors));
  EXPECT_TRUE(fs::exists(dir_ / "EDIGEOE2.THF"));
  if (c.sql.empty()) return;
  if (!HaveGdal()) GTEST_SKIP() << "ogr2ogr not found: the exchange was not read back";
  const std::string dialect = c.sql.find("ST_") != std::string::npos ? " -dialect SQLite" : "";
  const Output csv =
      Shell(dir_, "ogr2ogr -f CSV /vsistdout/ EDIGEOE2.THF" + dialect + " -sql '" + c.sql + "'");
  EXPECT_EQ(csv.out, c.csv);
}

INSTANTIATE_TEST_SUITE_P(Lots, AeLotsCase, ::testing::ValuesIn(nvt::Rows<&Cases>()));

// The hole takes the side of its own points: the face lies on the right of a counter-clockwise
// hole, on the left of its counter-clockwise outer ring, whether a connector leads to the hole
// or the hole is a closed section of its own. GDAL assembles rings by containment and would read
// 300 m2 either way: the exchange's own face sides are what a reader of its topology follows.
TEST_F(AeLots, HoleKeepsTheFaceOnItsOuterSide) {
  const struct {
    const char* name;
    std::string sections;
    const char* hole;
  } cases[] = {
      {"joined by connectors", WithInnerRing(Square(0, 0, 2000), Square(500, 500, 1000)),
       "Compo_RPO_Arc_10_3_Face_10"},
      {"closed sections one after the other",
       Section(1, Square(0, 0, 2000)) + Section(2, Square(500, 500, 1000)),
       "Compo_RPO_Arc_10_2_Face_10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Lot(dir_, "*****\n" + Zone(10, c.sections) + "FIN\n", "");
    ASSERT_EQ(Run(NVT_EDIGEO, kArgs), 0);
    const std::string spatial = nvt::Bytes(dir_ / "LOT0020S.VEC");
    EXPECT_NE(spatial.find("Compo_LPO_Arc_10_1_Face_10"), std::string::npos);
    EXPECT_NE(spatial.find(c.hole), std::string::npos);
  }
}

// A lot that fails part-way (its relation file is missing once the objects are written).
TEST_F(AeLots, RunFailingPartWayLeavesOnlyItsLogs) {
  Lot(dir_, "*****\n" + Zone(10, Section(1, Square(0, 0, 1000))) + "FIN\n", "");
  fs::remove(dir_ / "e2e.RLT");
  EXPECT_EQ(Run(NVT_EDIGEO, kArgs), 255);
  EXPECT_EQ(Left(dir_), kLogsOnly);
}

// An input that cannot be read stops the run at once with the file and the system's reason.
TEST_F(AeLots, UnreadableInputStopsTheRunAndLeavesOnlyItsLogs) {
  Lot(dir_, "*****\n" + Zone(10, Section(1, Square(0, 0, 1000))) + "FIN\n", "");
  fs::remove(dir_ / "e2e.RLT");
  fs::create_directory(dir_ / "e2e.RLT");
  EXPECT_EQ(Run(NVT_EDIGEO, kArgs), 255);
  const std::vector<std::string> errors = Log("E2_echange.err");
  EXPECT_NE(std::find(errors.begin(), errors.end(), Ae(353, {"e2e.RLT", SesSystemReason(EISDIR)})),
            errors.end());
  EXPECT_EQ(Left(dir_), kLogsOnly);
}

TEST_F(AeLots, RunEndedBySigintLeavesOnlyItsLogs) {
  std::string asc = "*****\n";
  for (int n = 1; n <= 20000; ++n)
    asc += Zone(n, Section(1, Square(n % 100 * 1000, n / 100 * 1000, 1000)));
  Lot(dir_, asc + "FIN\n", "");
  // The run is interrupted wherever it stands, maybe inside malloc: a leak check run by a
  // sanitizer at _exit would then wait for the allocator's lock for ever.
  const pid_t pid = Start(NVT_EDIGEO, kArgs, {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}});
  // Interrupted once the objects are being written into the spatial subset.
  bool writing = false;
  for (int i = 0; i < 2000 && !writing; ++i) {
    std::error_code error;
    writing = fs::file_size(dir_ / "LOT0020S.VEC", error) > 20000 && !error;
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(writing);
  kill(pid, SIGINT);
  EXPECT_EQ(Wait(pid), 255);
  EXPECT_EQ(Left(dir_), kLogsOnly);
}

// A record past its limit is skipped to the next record without keeping what it holds, so the
// run's memory does not grow with the record's length: one object followed by 100,000, then by
// 1,600,000 representation lines (1.3 MB, then 21 MB of them). Kept tokens cost about 130 bytes
// a line, 200 MB more for the longer lot; the bound is the longer lot's own size, which memory
// that keeps even a byte of each line would pass. The child's peak is its own (wait4); its
// sanitizer keeps no quarantine, so that memory freed is not counted as held.
TEST_F(AeLots, ARefusedRecordCostsNoMemoryForItsLength) {
  const auto peakKiB = [this](long lines) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Lot(dir_, "", "");
    {
      // Written as it goes: the child starts as a copy of this process, and its peak counts
      // what this process holds when it forks.
      std::ofstream asc(dir_ / "e2e.ASC", std::ios::binary | std::ios::trunc);
      asc << "*****\n" << Object("5 ", 13, "ENS", "");
      for (long i = 0; i < lines; ++i) asc << "2NAT,NG2,AB;\n";
      asc << Zone(12, Section(1, Square(2000, 0, 1000))) << "FIN\n";
    }
    int status = 0;
    const long peak = PeakKiB(kArgs, {}, &status);
    EXPECT_EQ(status, 255);
    const std::vector<std::string> errors = Log("E2_echange.err");
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        Ae(350, {"e2e.ASC", "2", "plus de 100 repr\xE9sentations"})),
              errors.end());
    return peak;
  };
  const long shortLot = peakKiB(100000);
  const long longLot = peakKiB(1600000);
  const long longLotKiB = 1600000L * 13 / 1024;
  EXPECT_LT(longLot - shortLot, longLotKiB) << shortLot << " KiB, then " << longLot << " KiB";
}

// Writes a topology file of g by g square faces of 10 m: a node at every corner, an arc along
// every side with the faces on its left and right, object 10 represented by the corner face 1.
// The last face, in the opposite corner, is not told of its top side: its arcs do not close.
void WriteGridTopology(const fs::path& file, int g) {
  std::ofstream top(file, std::ios::binary | std::ios::trunc);
  const auto node = [g](int i, int j) { return j * (g + 1) + i + 1; };
  const auto face = [g](int i, int j) {
    return i < 0 || j < 0 || i >= g || j >= g ? 0 : j * g + i + 1;
  };
  for (int j = 0; j <= g; ++j)
    for (int i = 0; i <= g; ++i) top << TopNode(node(i, j), i * 1000, j * 1000);
  // The arcs, then (once the faces are written) their links, in the same order.
  for (const bool links : {false, true}) {
    int arc = 0;
    const auto side = [&](int i, int j, int di, int dj, int left, int right) {
      ++arc;
      if (!links)
        top << TopArc(arc, {{i * 1000, j * 1000}, {(i + di) * 1000, (j + dj) * 1000}});
      else
        top << TopLink("NOEUDINI", arc, node(i, j))
            << TopLink("NOEUDFIN", arc, node(i + di, j + dj)) << TopLink("FACGAUCH", arc, left)
            << TopLink("FACDROIT", arc, right);
    };
    for (int j = 0; j <= g; ++j)
      for (int i = 0; i < g; ++i)
        side(i, j, 1, 0, face(i, j), j == g && i == g - 1 ? 0 : face(i, j - 1));
    for (int j = 0; j < g; ++j)
      for (int i = 0; i <= g; ++i) side(i, j, 0, 1, face(i - 1, j), face(i, j));
    if (!links)
      for (int f = 1; f <= g * g; ++f) top << TopFace(f);
  }
  top << ";REPRESPA,10,1;\nFIN\n";
}

// The checks of a topology file's references remember numbers and fixed records, and past a
// bound sort them on scratch files, so the run's memory does not grow with the file: grids of
// 1,600, then 6,400 faces (1.1, then 4.4 MB), both past the bounds, which are made small (8 KiB
// of records held a sequence, 2 KiB read at a time) so that lots this small cross every one.
// Keeping each arc, link and element written in maps and sets cost 1.8 KB a face under the
// sanitizer (8.6 MB more for the larger grid); the bound is 1 KB a face of the difference. The
// sanitizer's own allocator grows about 0.5 KB a face on lots this small, where a build without
// it holds the same 6 MB for both grids. Either way the one face that does not close is found,
// and no other.
TEST_F(AeLots, ATopologyFileIsCheckedInMemoryThatDoesNotGrowWithIt) {
  // Both grids are written first, then translated side by side, each in a folder of its own.
  const int grids[] = {40, 80};
  const nvt::Env bounds = {{"NORVA_AE_SPOOL_BYTES", "8192"}, {"NORVA_AE_READ_BYTES", "2048"}};
  PeakRun runs[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path dir = root_ / ("grid" + std::to_string(grids[i]));
    fs::create_directories(dir);
    Lot(dir, "*****\n" + Zone(10, Section(1, Square(0, 0, 1000))) + "FIN\n", "");
    WriteGridTopology(dir / "e2e1.TOP", grids[i]);
  }
  // Started once both are written: a child's peak counts what this process holds when it forks.
  for (int i = 0; i < 2; ++i)
    runs[i] = StartPeak(root_ / ("grid" + std::to_string(grids[i])), kArgs, bounds);
  long peaks[2];
  for (int i = 0; i < 2; ++i) {
    const int g = grids[i];
    const fs::path dir = root_ / ("grid" + std::to_string(g));
    int status = 0;
    peaks[i] = EndPeak(runs[i], &status);
    EXPECT_EQ(status, 255) << g;
    EXPECT_TRUE(fs::exists(dir / "EDIGEOE2.THF")) << g;
    const std::vector<std::string> errors = LogIn(dir, "E2_echange.err");
    std::vector<std::string> topology;
    std::copy_if(
        errors.begin(), errors.end(), std::back_inserter(topology),
        [](const std::string& line) { return line.find("e2e1.TOP") != std::string::npos; });
    EXPECT_EQ(topology,
              std::vector<std::string>{Ae(722, {"e2e1.TOP", "Face_" + std::to_string(g * g)})});
  }
  EXPECT_LT(peaks[1] - peaks[0], (80L * 80 - 40 * 40) * 1000 / 1024)
      << peaks[0] << " KiB, then " << peaks[1] << " KiB";
}

// Every REPRESPA link of a lot naming one object: the object's faces come together once, not
// copied whole at each further link. The table is held in memory whole, where such copies would
// show in the peak: 1,000 links of one object cost 5 MiB more than 1,000 objects of a link each
// when they were copied (a cost that grows with the square of the links), less than 1 MiB apart
// since; the bound is 2.5 MiB.
TEST_F(AeLots, AnObjectOfManyRepresentationLinksCostsNoMoreThanItsFaces) {
  // The lot is made once, copied with its links spread over the objects and with every link
  // naming object 1; the two are translated side by side, each in a folder of its own.
  const fs::path spread = root_ / "spread", gathered = root_ / "gathered";
  fs::create_directories(spread);
  ASSERT_TRUE(fedlot::Generate(spread, 1000, true));
  fs::copy(spread, gathered);
  {
    // Line by line: the children's peaks count what this process holds when it forks.
    std::ifstream lines(spread / "lot1.TOP", std::ios::binary);
    std::ofstream top(gathered / "lot1.TOP", std::ios::binary | std::ios::trunc);
    for (std::string line; std::getline(lines, line);)
      top << (line.rfind(";REPRESPA,", 0) == 0
                  ? ";REPRESPA,1," + line.substr(line.find(',', 10) + 1)
                  : line)
          << "\n";
  }
  const std::vector<std::string> args = {"-s", "AE", "-p",     "lot", "-e",
                                         "E1", "-l", "LOT001", "-a",  "lot"};
  const nvt::Env env = {{"NORVA_AE_ID_BOUND", "1000000000"}};
  const PeakRun spreadRun = StartPeak(spread, args, env);
  const PeakRun gatheredRun = StartPeak(gathered, args, env);
  int spreadStatus = 0, gatheredStatus = 0;
  const long spreadKiB = EndPeak(spreadRun, &spreadStatus);
  const long gatheredKiB = EndPeak(gatheredRun, &gatheredStatus);
  EXPECT_EQ(spreadStatus, 0);
  EXPECT_EQ(gatheredStatus, 0);
  EXPECT_LT(gatheredKiB - spreadKiB, 5 * 512)
      << spreadKiB << " KiB, then " << gatheredKiB << " KiB";
}

// A file system that fills up: one message naming the file and the system's reason, then the
// run stops and removes what it wrote. Needs a tmpfs mount (root); the run's list of its own
// files takes one page of it.
TEST_F(AeLots, FullFileSystemIsReportedOnceAndLeavesNoExchange) {
  const fs::path disk = root_ / "disk";
  fs::create_directories(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=260k") != 0)
    GTEST_SKIP() << "no tmpfs mount here";
  std::string asc = "*****\n";
  for (int n = 1; n <= 400; ++n)
    asc += Zone(n, Section(1, Square(n % 20 * 1000, n / 20 * 1000, 1000)));
  Lot(disk, asc + "FIN\n", "");
  const fs::path saved = dir_;
  dir_ = disk;
  const int status = Run(NVT_EDIGEO, kArgs);
  const std::vector<std::string> errors = Log("E2_echange.err");
  const std::set<std::string> left = Left(disk);
  dir_ = saved;
  umount(disk.c_str());
  EXPECT_EQ(status, 255);
  // The write failure, the failed stage and the result: nothing about the object being written.
  ASSERT_GE(errors.size(), 11u + 3u);
  EXPECT_EQ(errors[11].find("Fichier <LOT002"), 0u) << errors[11];
  EXPECT_NE(errors[11].find("> : plus de place sur le disque. "), std::string::npos) << errors[11];
  EXPECT_EQ(errors[12], Ae(205));
  EXPECT_EQ(errors[13], Message("RE", 2));
  for (const std::string& name : left) EXPECT_TRUE(kLogsOnly.count(name) != 0) << name;
}

// Past its memory bound the identifier table keeps its entries and face lists in a scratch file:
// a lot gives the same exchange and logs (the run's times aside) with everything there (0), or
// with the first entries in memory and those whose list no longer fits moved out (40000). Each
// lot (with a topology file or without) and bound is a test of its own, run beside the others.
struct IdBound {
  const char* name;
  bool topology;
  const char* bound;
};

void PrintTo(const IdBound& b, std::ostream* out) { *out << b.name; }

class AeLotsIdBound : public AeLots, public ::testing::WithParamInterface<IdBound> {};

TEST_P(AeLotsIdBound, AnIdentifierTablePastItsBoundGivesTheSameExchange) {
  const fs::path lot = root_ / "lot";
  fs::create_directories(lot);
  ASSERT_TRUE(fedlot::Generate(lot, 300, GetParam().topology));
  const auto outputs = [&](const char* bound) {
    fs::remove_all(dir_);
    fs::copy(lot, dir_);
    nvt::Env env;
    if (bound != nullptr) env.emplace_back("NORVA_AE_ID_BOUND", bound);
    EXPECT_EQ(
        Run(NVT_EDIGEO, {"-s", "AE", "-p", "lot", "-e", "E1", "-l", "LOT001", "-a", "lot"}, env),
        0);
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("lot", 0) == 0) continue;
      std::string text = nvt::Bytes(entry.path());
      if (name.find("echange") != std::string::npos) {
        std::string kept;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
          if (line.find(" de la traduction") == std::string::npos) kept += line + "\n";
        text = kept;
      }
      files[name] = text;
    }
    return files;
  };
  const auto expected = outputs(nullptr);
  EXPECT_TRUE(expected.count("LOT001SE.GEO") != 0);
  const auto files = outputs(GetParam().bound);
  EXPECT_EQ(files.size(), expected.size());
  for (const auto& [name, text] : expected) {
    const auto found = files.find(name);
    // Compared whole, without a diff of files this long.
    EXPECT_TRUE(found != files.end() && found->second == text) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Lots, AeLotsIdBound,
                         ::testing::Values(IdBound{"PlainAllInTheFile", false, "0"},
                                           IdBound{"PlainPartlyInTheFile", false, "40000"},
                                           IdBound{"TopologyAllInTheFile", true, "0"},
                                           IdBound{"TopologyPartlyInTheFile", true, "40000"}));

}  // namespace

}  // namespace ae_lots_test
}  // namespace
