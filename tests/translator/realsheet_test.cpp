// EDIGeO to FED on the real cadastral sheets of ../shared/data/edigeo-sheets (NORVA_EDIGEO_SHEETS
// names another folder), with GDAL's reading of the same sheet as the oracle: objects per mapped
// type, each parcel's area from its FED rings, its rings and vertices, the labels and the
// parcels' values. The sheets are prepared as a user must: the exchange copied to the name the
// command line gives, its BOM line rewritten. With CI=true a missing folder fails; elsewhere the
// tests skip, naming the folder.
//
// The differences the formats impose, and nothing else, are allowed:
// - a text holding bytes outside the FED text class, or "," or ";", is written with each such byte
//   replaced by one of the class, with a notice naming the text; a text past 72 bytes is cut;
// - pre-coded values are written as their dictionary labels, which the parameter file gives as FED
//   can hold them (a label FED cannot hold is refused with the parameter file);
// - layers and attributes the parameter file does not map are not written.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fed/fed.h"
#include "session/session.h"
#include "tests/translator/gdal_shell.h"
#include "tests/translator/nvt_run.h"

namespace {
namespace realsheet_test {

namespace {

namespace fs = std::filesystem;

fs::path SheetsDir() {
  const char* named = std::getenv("NORVA_EDIGEO_SHEETS");
  return named != nullptr && *named != '\0'
             ? fs::path(named)
             : fs::path(NORVA_SOURCE_DIR) / "../shared/data/edigeo-sheets";
}

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

using gdal::Output;
using gdal::Shell;

// The rows of a CSV text (quoted fields may hold commas and doubled quotes), header first.
std::vector<std::vector<std::string>> Csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\n') {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      field += c;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

using Xy = std::pair<long long, long long>;  // centimetres, as FED holds them

long long Cm(const std::string& text) { return std::llround(std::stod(text) * 100); }

// The rings of a WKT polygon or point, in centimetres.
std::vector<std::vector<Xy>> WktRings(const std::string& wkt) {
  std::vector<std::vector<Xy>> rings;
  std::size_t at = wkt.find('(');
  if (at == std::string::npos) return rings;
  std::vector<Xy> ring;
  std::string number;
  std::vector<std::string> pair;
  for (std::size_t i = at; i < wkt.size(); ++i) {
    const char c = wkt[i];
    if (c == '(') {
      ring.clear();
    } else if (c == ' ' || c == ',' || c == ')') {
      if (!number.empty()) pair.push_back(number), number.clear();
      if ((c == ',' || c == ')') && pair.size() >= 2) {
        ring.emplace_back(Cm(pair[0]), Cm(pair[1]));
        pair.clear();
      }
      if (c == ')' && !ring.empty()) rings.push_back(ring), ring.clear();
    } else {
      number += c;
    }
  }
  return rings;
}

// The polygons of a WKT multipolygon, each as a WKT polygon; a polygon or point alone as it is.
std::vector<std::string> WktPolygons(const std::string& wkt) {
  if (!wkt.starts_with("MULTIPOLYGON")) return {wkt};
  std::vector<std::string> parts;
  const std::size_t open = wkt.find('(');
  int depth = 0;
  std::size_t from = 0;
  for (std::size_t i = open == std::string::npos ? wkt.size() : open + 1; i < wkt.size(); ++i) {
    if (wkt[i] == '(' && depth++ == 0) from = i;
    if (wkt[i] == ')' && --depth == 0) parts.push_back("POLYGON " + wkt.substr(from, i + 1 - from));
  }
  return parts;
}

// Twice the signed area of a closed ring.
long long Area2(const std::vector<Xy>& ring) {
  long long sum = 0;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i)
    sum += ring[i].first * ring[i + 1].second - ring[i + 1].first * ring[i].second;
  return sum;
}

// The area of a WKT polygon or multipolygon as GDAL means it: each polygon's first ring less
// its others, in square metres.
double WktArea(const std::string& wkt) {
  const bool multi = wkt.rfind("MULTI", 0) == 0;
  const std::size_t ringDepth = multi ? 3 : 2;
  double area = 0;
  std::size_t depth = 0, ringsInPolygon = 0, from = 0;
  for (std::size_t i = 0; i < wkt.size(); ++i) {
    if (wkt[i] == '(') {
      if (++depth == ringDepth - 1) ringsInPolygon = 0;
      if (depth == ringDepth) from = i;
    } else if (wkt[i] == ')') {
      if (depth-- == ringDepth) {
        long long twice = 0;
        for (const auto& ring : WktRings("POLYGON " + wkt.substr(from, i - from + 1)))
          twice = std::llabs(Area2(ring));
        area += (ringsInPolygon++ == 0 ? 1 : -1) * (twice / 2.0 / 10000.0);
      }
    }
  }
  return area;
}

// GDAL gives texts in UTF-8; the sheets and FED hold ISO 8859-1.
std::string Latin1(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// FED text class: printable ASCII but the comma, the semicolon and "@", the blank, and the 23
// accented small letters FED holds.
bool InTextClass(unsigned char c) {
  static const std::set<int> accented = {224, 225, 226, 228, 231, 232, 233, 234, 235, 236, 237, 238,
                                         239, 242, 243, 244, 246, 249, 250, 251, 252, 253, 255};
  if (c == ' ') return true;
  if (c >= '!' && c <= '~') return c != ',' && c != ';' && c != '@';
  return accented.contains(c);
}

// The mapped object types: component name in FED, layer in GDAL, and whether they are surfaces.
struct Mapped {
  const char* component;
  const char* layer;
  bool surface = false;
};

// clang-format off
const Mapped kMapped[] = {
    {"PARCELLE", "PARCELLE_id", true},   {"SUBDFISC", "SUBDFISC_id", true},
    {"BATIMENT", "BATIMENT_id", true},   {"SECTION", "SECTION_id", true},
    {"SUBDSECT", "SUBDSECT_id", true},   {"COMMUNE", "COMMUNE_id", true},
    {"LIEUDIT", "LIEUDIT_id", true},     {"TRONROUT", "TRONROUTE_id", true},
    {"TRONFLUV", "TRONFLUV_id", true},   {"TSURF", "TSURF_id", true},
    {"CHARGE", "CHARGE_id", true},       {"ZONCOMMU", "ZONCOMMUNI_id"},
    {"TLINE", "TLINE_id"},               {"TPOINT", "TPOINT_id"},
    {"NUMVOIE", "NUMVOIE_id"},           {"VOIEP", "VOIEP_id"},
    {"BORNE", "BORNE_id"},               {"CROIX", "CROIX_id"},
    {"BOULON", "BOULON_id"},             {"SYMBLIM", "SYMBLIM_id"},
    {"PTCANV", "PTCANV_id"},
};
// clang-format on

// One label: the layer of its object, its attribute, text, position and angle (tenths of a
// degree, modulo a turn).
struct Label {
  std::string layer, attribute, text;
  long long x = 0, y = 0;
  int angle = 0;
  auto operator<=>(const Label&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Label& l) {
  return os << l.layer << "/" << l.attribute << " <" << l.text << "> " << l.x << "," << l.y << " @"
            << l.angle;
}

int Turn(long long tenths) { return static_cast<int>(((tenths % 3600) + 3600) % 3600); }

struct Parcel {
  std::vector<std::vector<Xy>> rings;
  std::map<std::string, std::string> values;  // data label to text
};

struct Fed {
  std::map<std::string, int> records;                // per component
  std::map<std::string, Parcel> parcels;             // by IDU
  std::map<std::string, std::vector<double>> areas;  // square metres, per component
  std::vector<Label> labels;
  int unreadable = 0;
};

Fed ReadFed(const fs::path& asc) {
  Fed fed;
  std::map<std::string, std::string> layerOf;
  for (const Mapped& m : kMapped) layerOf[m.component] = m.layer;
  EXPECT_EQ(FedOpenInput(asc.c_str()), 0) << asc;
  FedRecord record;
  int kind = 0;
  for (int status; (status = FedNextRecord(&record, &kind)) != kFedEndOfInput;) {
    if (status != kFedRecordRead) {
      ++fed.unreadable;
      ADD_FAILURE() << "FED record refused at line " << FedLastError().line << ": "
                    << FedLastError().reason << " <" << FedLastError().text << ">";
      continue;
    }
    ++fed.records[record.component];
    Parcel parcel;
    std::size_t point = 0;
    for (const FedSection& s : record.sections) {
      std::vector<Xy> ring;
      for (int32_t k = 0; k < s.pointCount && point < record.points.size(); ++k, ++point)
        ring.emplace_back(record.points[point].x, record.points[point].y);
      if (s.type == 510) parcel.rings.push_back(ring);
    }
    if (kind == kFedLineObject && !parcel.rings.empty()) {
      long long sum = 0;
      for (const auto& ring : parcel.rings) sum += Area2(ring);
      fed.areas[record.component].push_back(std::llabs(sum) / 2.0 / 10000.0);
    }
    for (const FedRepr& r : record.reprs) {
      if (r.typeName == "TL")
        fed.labels.push_back({layerOf[record.component], r.label.substr(3) + "_id", r.text, r.x,
                              r.y, Turn(r.orientation)});
      else
        parcel.values[r.label] = r.text;
    }
    if (record.component == "PARCELLE") fed.parcels[parcel.values["PA_IDU"]] = parcel;
  }
  FedCloseInput();
  return fed;
}

// Whether text is what FED may hold of the sheet's value, and whether the change needs a
// notice: the same bytes, but past 72 cut, and each byte outside the class replaced by one of it.
bool Transliterated(const std::string& sheet, const std::string& fed, bool& changed) {
  const std::string kept = sheet.substr(0, 72);
  changed = kept != sheet;
  if (fed.size() != kept.size()) return false;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const auto s = static_cast<unsigned char>(kept[i]), f = static_cast<unsigned char>(fed[i]);
    if (!InTextClass(f)) return false;
    if (s == f) continue;
    if (InTextClass(s)) return false;
    changed = true;
  }
  return true;
}

// Every archive of the folder, by its sheet code ("25354000ZC01" for edigeo-25354000ZC01.tar.bz2):
// a sheet added there is tested without a change here. "none" when there is none, so that the
// tests say so.
std::vector<std::string> SheetCodes() {
  std::vector<std::string> codes;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(SheetsDir(), error)) {
    const std::string name = entry.path().filename().string();
    const std::string prefix = "edigeo-", suffix = ".tar.bz2";
    if (name.size() == prefix.size() + 12 + suffix.size() && name.starts_with(prefix) &&
        name.ends_with(suffix))
      codes.push_back(name.substr(prefix.size(), 12));
  }
  std::sort(codes.begin(), codes.end());
  if (codes.empty()) codes.push_back("none");
  return codes;
}

// The sheet's lot and exchange names: the code's last four characters name them.
std::string SheetLot(const std::string& code) { return "ED" + code.substr(code.size() - 4); }
std::string SheetThf(const std::string& code) {
  return "E000" + code.substr(code.size() - 4) + ".THF";
}

class RealSheet : public nvt::Scratch, public ::testing::WithParamInterface<std::string> {
 protected:
  // In CI the sheets and GDAL are always there: their absence fails.
  static void Unavailable(const std::string& why) {
    if (InCi()) {
      ADD_FAILURE() << why;
    } else {
      GTEST_SKIP() << why;
    }
  }

  // Unpacks the sheet and prepares its exchange as EDIGEOE1.THF; false (with the test skipped
  // or failed) when it cannot be run here.
  bool Prepare() {
    const fs::path dir = SheetsDir();
    const std::string sheet = GetParam();
    const fs::path archive = dir / ("edigeo-" + sheet + ".tar.bz2");
    if (!fs::exists(archive)) {
      Unavailable("real sheets not found in " + dir.string() +
                  " (set NORVA_EDIGEO_SHEETS to their folder)");
      return false;
    }
    if (!gdal::Installed()) {
      Unavailable("ogr2ogr not found: gdal-bin is needed to read the sheets");
      return false;
    }
    if (Shell(dir_, "tar xjf '" + archive.string() + "'").status != 0) {
      ADD_FAILURE() << "cannot unpack " << archive;
      return false;
    }
    const std::string thf = SheetThf(sheet);
    std::string text = nvt::Bytes(dir_ / thf);
    const std::string bom = "BOMT 12:" + thf;
    if (text.rfind(bom, 0) != 0) {
      ADD_FAILURE() << thf << " does not begin with " << bom;
      return false;
    }
    text.replace(0, bom.size(), "BOMT 12:EDIGEOE1.THF");
    std::ofstream(dir_ / "EDIGEOE1.THF", std::ios::binary) << text;
    fs::remove(dir_ / thf);
    return true;
  }

  // Prepare() with the whole model beside the sheet, as cadastre.par.
  bool PrepareWithModel() {
    if (!Prepare()) return false;
    fs::copy_file(NORVA_TEST_DATA "/translator/cadastre.par", dir_ / "cadastre.par");
    return true;
  }

  // GDAL's reading of the whole exchange, one CSV file per layer with a WKT column first, read
  // by Layer.
  void GdalDump() {
    const std::string command = "ogr2ogr -f CSV gdal EDIGEOE1.THF -lco GEOMETRY=AS_WKT";
    EXPECT_EQ(Shell(dir_, command).status, 0) << command;
  }

  // Rows of a CSV text as maps from column to value.
  static std::vector<std::map<std::string, std::string>> Rows(const std::string& text) {
    std::vector<std::map<std::string, std::string>> rows;
    const auto csv = Csv(text);
    for (std::size_t r = 1; r < csv.size(); ++r) {
      std::map<std::string, std::string> row;
      for (std::size_t c = 0; c < csv[0].size() && c < csv[r].size(); ++c)
        row[csv[0][c]] = csv[r][c];
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // A layer of the dump; none when GDAL found no such feature.
  std::vector<std::map<std::string, std::string>> Layer(const std::string& name) {
    const fs::path path = dir_ / "gdal" / (name + ".csv");
    return fs::exists(path) ? Rows(nvt::Bytes(path))
                            : std::vector<std::map<std::string, std::string>>{};
  }

  // The checks of EaAndAeOfItsFedAgreeWithGdal, once the sheet's FED is written and GDAL's
  // reading of the sheet dumped; the second translates that FED back.
  void EaAgreesWithGdal();
  void AeOfItsFedAgreesWithGdal();

  // An SQL statement over the exchange, read by GDAL.
  std::vector<std::map<std::string, std::string>> Sql(const std::string& sql) {
    const std::string command =
        "ogr2ogr -f CSV /vsistdout/ EDIGEOE1.THF -lco GEOMETRY=AS_WKT -sql '" + sql + "'";
    const Output out = Shell(dir_, command);
    EXPECT_EQ(out.status, 0) << command;
    return Rows(out.out);
  }
};

// The sheet translated once by EA with the whole model, then its FED translated back by AE:
// each side's checks are told apart by their trace.
TEST_P(RealSheet, EaAndAeOfItsFedAgreeWithGdal) {
  if (!PrepareWithModel()) return;  // skipped or failed with the reason
  const std::string lot = SheetLot(GetParam());
  ASSERT_EQ(Run(NVT_EDIGEO, {"-s", "EA", "-p", "cadastre", "-e", "E1", "-l", lot, "-a", "OUT"}), 0)
      << ::testing::PrintToString(Log("E1_echange.err"));
  GdalDump();
  {
    SCOPED_TRACE("EA: the FED written of the sheet");
    EaAgreesWithGdal();
  }
  {
    SCOPED_TRACE("AE: the exchange written of that FED");
    AeOfItsFedAgreesWithGdal();
  }
}

// The FED EA wrote (OUT.ASC) against GDAL's reading of the sheet (GdalDump).
void RealSheet::EaAgreesWithGdal() {
  const std::vector<std::string> errors = Log("E1_echange.err");
  const Fed fed = ReadFed(dir_ / "OUT.ASC");
  EXPECT_EQ(fed.unreadable, 0);

  // Objects per mapped type. An object of several faces, which the parameter file maps one
  // record per face, is written as one record per polygon GDAL reads of it; a face whose rings
  // lie apart is one record that GDAL reads as several polygons: a layer's records are either
  // GDAL's features or their polygons.
  std::map<std::string, bool> byPolygon;  // per layer: the records are GDAL's polygons
  for (const Mapped& m : kMapped) {
    const auto found = fed.records.find(m.component);
    const std::size_t records = found == fed.records.end() ? 0 : found->second;
    std::size_t parts = 0;
    for (const auto& row : Layer(m.layer)) parts += WktPolygons(row.at("WKT")).size();
    byPolygon[m.layer] = records != Layer(m.layer).size();
    EXPECT_EQ(records, byPolygon[m.layer] ? parts : Layer(m.layer).size()) << m.layer;
  }

  // Parcels: the area of the FED rings (the sum of their signed areas) within 0.01 m2 of GDAL's,
  // the same rings and the same vertices, the same values.
  const auto parcels = Sql("SELECT IDU, SUPF, OGR_GEOM_AREA AS AREA FROM PARCELLE_id");
  EXPECT_EQ(parcels.size(), fed.parcels.size());
  int holed = 0;
  for (const auto& row : parcels) {
    const std::string& idu = row.at("IDU");
    SCOPED_TRACE(idu);
    const auto found = fed.parcels.find(idu);
    if (found == fed.parcels.end()) {
      ADD_FAILURE() << "parcel missing from the FED file";
      continue;
    }
    const Parcel& p = found->second;
    long long sum = 0;
    for (const auto& ring : p.rings) sum += Area2(ring);
    // Twice centimetres squared, to square metres.
    EXPECT_NEAR(std::llabs(sum) / 2.0 / 10000.0, std::stod(row.at("AREA")), 0.01);
    const auto rings = WktRings(row.at("WKT"));
    EXPECT_EQ(p.rings.size(), rings.size());
    if (rings.size() > 1) ++holed;
    std::set<Xy> fedPoints, gdalPoints;
    for (const auto& ring : p.rings) fedPoints.insert(ring.begin(), ring.end());
    for (const auto& ring : rings) gdalPoints.insert(ring.begin(), ring.end());
    EXPECT_EQ(fedPoints, gdalPoints);
    if (!row.at("SUPF").empty() && p.values.contains("PA_SUPF")) {
      EXPECT_DOUBLE_EQ(std::stod(p.values.at("PA_SUPF")), std::stod(row.at("SUPF")));
    }
    EXPECT_EQ(p.values.contains("PA_SUPF"), !row.at("SUPF").empty());
  }
  RecordProperty("holed_parcels", holed);

  // Every surface of every mapped type: its area from its FED rings against the area of GDAL's
  // polygon, matched in order of size (those types name their objects by nothing both sides hold).
  for (const Mapped& m : kMapped) {
    if (!m.surface) continue;
    std::vector<double> gdal;
    for (const auto& row : Layer(m.layer)) {
      if (!byPolygon[m.layer])
        gdal.push_back(WktArea(row.at("WKT")));
      else
        for (const std::string& polygon : WktPolygons(row.at("WKT")))
          gdal.push_back(WktArea(polygon));
    }
    const auto found = fed.areas.find(m.component);
    std::vector<double> written = found == fed.areas.end() ? std::vector<double>{} : found->second;
    std::sort(gdal.begin(), gdal.end());
    std::sort(written.begin(), written.end());
    ASSERT_EQ(written.size(), gdal.size()) << m.layer;
    for (std::size_t i = 0; i < gdal.size(); ++i)
      EXPECT_NEAR(written[i], gdal[i], 0.01) << m.layer << " surface " << i;
  }

  // Labels of every mapped type: text, position and angle.
  std::vector<Label> gdal;
  int changed = 0;
  for (const Mapped& m : kMapped) {
    for (const auto& row : Layer(std::string(m.layer) + "_LABEL")) {
      const auto at = WktRings(row.at("WKT"));
      ASSERT_EQ(at.size(), 1u);
      gdal.push_back({m.layer, row.at("ATR"), Latin1(row.at("OGR_ATR_VAL")), at[0][0].first,
                      at[0][0].second, Turn(std::llround(std::stod(row.at("OGR_ANGLE")) * 10))});
    }
  }
  std::vector<Label> written = fed.labels;
  std::sort(gdal.begin(), gdal.end());
  std::sort(written.begin(), written.end());
  // Each record of an object written one record per face carries the object's labels: the same
  // label, at the same place, once per face.
  written.erase(std::unique(written.begin(), written.end()), written.end());
  ASSERT_EQ(written.size(), gdal.size());
  // Matched on all but the text, then the text compared under the allowed differences.
  auto key = [](Label l) {
    l.text.clear();
    return l;
  };
  std::multimap<Label, std::string> byPlace;
  for (const Label& l : written) byPlace.emplace(key(l), l.text);
  for (const Label& l : gdal) {
    auto range = byPlace.equal_range(key(l));
    bool matched = false;
    for (auto it = range.first; it != range.second && !matched; ++it) {
      bool needsNotice = false;
      if (!Transliterated(l.text, it->second, needsNotice)) continue;
      matched = true;
      if (needsNotice) {
        ++changed;
        const bool told = std::any_of(errors.begin(), errors.end(), [&](const std::string& line) {
          return line.find("<" + l.text + ">") != std::string::npos;
        });
        EXPECT_TRUE(told) << "no notice for the text <" << l.text << ">";
      }
      byPlace.erase(it);
    }
    EXPECT_TRUE(matched) << l;
  }
  RecordProperty("texts_changed", changed);
}

// A parameter file mapping part of the model (parcels with two of their attributes, buildings,
// communication zones without TEX8 to TEX10, boundary stones): the run gives its FED with a
// notice per type and per attribute left out, and every object of the mapped types.
TEST_P(RealSheet, PartOfTheModelGivesItsFedAndNotices) {
  if (!Prepare()) return;  // skipped or failed with the reason
  fs::copy_file(NORVA_TEST_DATA "/translator/cadastrep.par", dir_ / "cadastrep.par");
  const std::string lot = SheetLot(GetParam());
  ASSERT_EQ(Run(NVT_EDIGEO, {"-s", "EA", "-p", "cadastrep", "-e", "E1", "-l", lot, "-a", "OUT"}), 0)
      << ::testing::PrintToString(Log("E1_echange.err"));
  const std::vector<std::string> errors = Log("E1_echange.err");
  const Fed fed = ReadFed(dir_ / "OUT.ASC");
  EXPECT_EQ(fed.unreadable, 0);
  const Output info = Shell(dir_, "ogrinfo -ro -so -al EDIGEOE1.THF");
  ASSERT_EQ(info.status, 0);
  std::map<std::string, int> counts;
  std::istringstream lines(info.out);
  std::string layer;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Layer name: ", 0) == 0) layer = line.substr(12);
    if (line.rfind("Feature Count: ", 0) == 0) counts[layer] = std::stoi(line.substr(15));
  }
  for (const auto& [component, type] :
       std::vector<std::pair<std::string, std::string>>{{"PARCELLE", "PARCELLE_id"},
                                                        {"BATIMENT", "BATIMENT_id"},
                                                        {"ZONCOMMU", "ZONCOMMUNI_id"},
                                                        {"BORNE", "BORNE_id"}}) {
    const auto found = fed.records.find(component);
    EXPECT_EQ(found == fed.records.end() ? 0 : found->second, counts[type]) << type;
  }
  // Labels of types left out: one notice per type. ZC's road labels use TEX8.
  if (counts["SUBDFISC_id"] > 0) {
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& line) {
      return line.find("SUBDFISC_id") != std::string::npos;
    }));
  }
  if (GetParam() == "25354000ZC01") {
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        nvt::Message("NT", 8, {"1", "TEX8_id", "ZONCOMMUNI_id"})),
              errors.end())
        << ::testing::PrintToString(errors);
  }
}

// The FED EA wrote, translated back to EDIGeO by AE: GDAL's reading of the new exchange equals its
// reading of the sheet on every mapped layer (objects, their rings and vertices, the values of
// the attributes the parameter file maps) and every label the sheet places is placed again.
// The differences the formats impose are allowed, and nothing else:
// - texts as FED holds them (the class's nearest byte, 72 bytes at most: see EaAgreesWithGdal);
// - the identifiers of objects and labels, and the creation and update dates, which FED does
//   not carry;
// - the label font and spacing the parameter file's TCAR gives;
// - layers and attributes the parameter file does not map;
// - values of data items without position ("NGR") mapped as labels ("TAG") come back, as AE
//   makes them, each with one text placement at its object's anchor (the mean point of a
//   surface's rings): the labels of attributes the sheet never places are counted, one for each
//   such value and no more, not compared by place.
void RealSheet::AeOfItsFedAgreesWithGdal() {
  ASSERT_EQ(
      Run(NVT_EDIGEO, {"-s", "AE", "-p", "cadastre", "-e", "E2", "-l", "LOT002", "-a", "OUT"}), 0)
      << ::testing::PrintToString(Log("E2_echange.err"));
  const std::string back = "ogr2ogr -f CSV gdal2 EDIGEOE2.THF -lco GEOMETRY=AS_WKT";
  ASSERT_EQ(Shell(dir_, back).status, 0) << back;
  auto layer = [&](const std::string& folder, const std::string& name) {
    const fs::path path = dir_ / folder / (name + ".csv");
    return fs::exists(path) ? Rows(nvt::Bytes(path))
                            : std::vector<std::map<std::string, std::string>>{};
  };
  const std::set<std::string> notCarried = {"WKT", "OBJECT_RID", "CREAT_DATE", "UPDATE_DATE"};

  // GDAL names a label's attribute by its identifier ("TEX_id") and the column of its values
  // by its code ("TEX").
  auto attribute = [](const std::string& atr) {
    return atr.ends_with("_id") ? atr.substr(0, atr.size() - 3) : atr;
  };
  for (const Mapped& m : kMapped) {
    SCOPED_TRACE(m.layer);
    // An object of several faces that the parameter file maps one record per face comes back
    // one object per face: then the sheet's multipolygons are compared polygon by polygon. The
    // values its labels show (a label and its text) come back once, with one of its faces: they
    // are compared object by object.
    const auto again = layer("gdal2", m.layer);
    std::vector<std::map<std::string, std::string>> sheet = layer("gdal", m.layer);
    const bool split = again.size() != sheet.size();
    std::set<std::string> labelled;
    for (const auto& row : layer("gdal", std::string(m.layer) + "_LABEL"))
      labelled.insert(attribute(row.at("ATR")));
    std::map<std::string, std::multiset<std::string>> onceEach;  // column, values
    if (split) {
      for (const auto& row : sheet)
        for (const std::string& column : labelled)
          if (row.contains(column) && !row.at(column).empty())
            onceEach[column].insert(row.at(column));
      std::vector<std::map<std::string, std::string>> parts;
      for (const auto& row : sheet) {
        for (const std::string& polygon : WktPolygons(row.at("WKT"))) {
          parts.push_back(row);
          parts.back()["WKT"] = polygon;
        }
      }
      sheet = std::move(parts);
    }
    ASSERT_EQ(again.size(), sheet.size());
    if (again.empty()) continue;
    // The attributes the new exchange holds are those mapped; the sheet must hold each.
    std::vector<std::string> columns;
    for (const auto& [column, value] : again.front())
      if (!notCarried.contains(column)) columns.push_back(column);
    for (const std::string& column : columns) EXPECT_TRUE(sheet.front().contains(column)) << column;
    auto canonical = [&](const std::map<std::string, std::string>& row, bool fromSheet) {
      std::ostringstream key;
      const auto rings = WktRings(row.at("WKT"));
      std::set<Xy> points;
      for (const auto& ring : rings) points.insert(ring.begin(), ring.end());
      key << rings.size() << ':';
      for (const Xy& p : points) key << p.first << ',' << p.second << ' ';
      for (const std::string& column : columns) {
        if (split && labelled.contains(column)) continue;
        const auto found = row.find(column);
        std::string value = found == row.end() ? "<absent>" : found->second;
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        if (!value.empty() && end != nullptr && *end == '\0') {
          char text[64];
          std::snprintf(text, sizeof text, "%.6f", number);
          value = text;
        } else if (fromSheet) {
          value = Latin1(value);
          for (char& c : value) c = FedNearestTextByte(static_cast<unsigned char>(c));
          value = value.substr(0, 72);
        } else {
          value = Latin1(value);
        }
        key << '|' << column << '=' << value;
      }
      return key.str();
    };
    std::vector<std::string> expected, found;
    for (const auto& row : sheet) expected.push_back(canonical(row, true));
    for (const auto& row : again) found.push_back(canonical(row, false));
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(),
                        std::back_inserter(missing));
    std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(missing.empty() && extra.empty())
        << "not given back: " << ::testing::PrintToString(missing)
        << "\nnot in the sheet: " << ::testing::PrintToString(extra);
    for (const auto& [column, values] : onceEach) {
      std::multiset<std::string> given;
      for (const auto& row : again)
        if (row.contains(column) && !row.at(column).empty()) given.insert(row.at(column));
      EXPECT_EQ(given, values) << column;
    }

    // Labels: those the sheet places, at the same place and angle, with the same text.
    std::set<std::string> placed;
    std::vector<Label> sheetLabels, againLabels;
    std::multiset<std::pair<std::string, std::string>> unplaced;  // object, attribute
    auto labels = [&](const std::string& folder, std::vector<Label>& out, bool fromSheet) {
      for (const auto& row : layer(folder, std::string(m.layer) + "_LABEL")) {
        const std::string atr = attribute(row.at("ATR"));
        if (!fromSheet && !placed.contains(atr)) {
          unplaced.emplace(row.at("OGR_OBJ_LNK"), atr);
          continue;
        }
        if (fromSheet) placed.insert(atr);
        const auto at = WktRings(row.at("WKT"));
        ASSERT_EQ(at.size(), 1u);
        std::string text = Latin1(row.at("OGR_ATR_VAL"));
        if (fromSheet) {
          for (char& c : text) c = FedNearestTextByte(static_cast<unsigned char>(c));
          text = text.substr(0, 72);
        }
        out.push_back({m.layer, row.at("ATR"), text, at[0][0].first, at[0][0].second,
                       Turn(std::llround(std::stod(row.at("OGR_ANGLE")) * 10))});
      }
    };
    labels("gdal", sheetLabels, true);
    labels("gdal2", againLabels, false);
    std::sort(sheetLabels.begin(), sheetLabels.end());
    std::sort(againLabels.begin(), againLabels.end());
    EXPECT_EQ(againLabels, sheetLabels);
    // Every other label is the one of a value of an attribute the sheet does not place: one for
    // each value the new exchange holds, and no more.
    std::multiset<std::pair<std::string, std::string>> values;
    for (const auto& row : again)
      for (const std::string& column : columns)
        if (!placed.contains(column) && row.contains(column) && !row.at(column).empty())
          values.emplace(row.at("OBJECT_RID"), column);
    EXPECT_EQ(unplaced, values);
  }
}

INSTANTIATE_TEST_SUITE_P(Sheets, RealSheet, ::testing::ValuesIn(SheetCodes()),
                         [](const auto& info) { return info.param; });

// Sheet ZC with one label's link pointed at an object missing from the lot: the object named is
// reported and counted as left out, the FED is written, and the label is never moved: the parcel
// whose label it was keeps its value, written without a position, with a notice.
class RealSheetLink : public RealSheet {};

TEST_P(RealSheetLink, LabelLinkedToAMissingObjectIsNeverMoved) {
  if (!PrepareWithModel()) return;  // skipped or failed with the reason
  // The link from parcel 53's label to the parcel, in the lot's first topological VEC file.
  std::string vec = nvt::Bytes(dir_ / "EDZC01T1.VEC");
  const std::string link = "RIDSA37:Rel_IWW_Attribut_TEX_id_Objet_1834827";
  const std::string target = "FTPCP32:EDZC01;SeTOP_1;FEA;Objet_1834827";
  const std::size_t at = vec.find(target, vec.find(link));
  ASSERT_NE(vec.find(link), std::string::npos);
  ASSERT_NE(at, std::string::npos);
  vec.replace(at, target.size(), "FTPCP32:EDZC01;SeTOP_1;FEA;Objet_9834827");
  std::ofstream(dir_ / "EDZC01T1.VEC", std::ios::binary) << vec;

  EXPECT_EQ(
      Run(NVT_EDIGEO, {"-s", "EA", "-p", "cadastre", "-e", "E1", "-l", "EDZC01", "-a", "OUT"}),
      255);
  const std::vector<std::string> errors = Log("E1_echange.err");
  EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& line) {
    return line.find("<EDZC01;SeTOP_1;FEA;Objet_9834827>") != std::string::npos;
  })) << ::testing::PrintToString(errors);
  EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& line) {
    return line.rfind(
               "Note : objet <EDZC01;SeTOP_1;FEA;Objet_1834827> : valeur <53> de l'attribut "
               "<TEX_id>",
               0) == 0;
  })) << ::testing::PrintToString(errors);
  const Fed fed = ReadFed(dir_ / "OUT.ASC");
  EXPECT_EQ(fed.unreadable, 0);
  const auto parcel = fed.parcels.find("354000ZC0053");
  ASSERT_NE(parcel, fed.parcels.end());
  EXPECT_EQ(parcel->second.values.count("PA_TEX"), 1u);  // the value, with no position
  // Every other label as the sheet places it; none where the sheet places none.
  GdalDump();
  std::multiset<std::pair<long long, long long>> sheet, written;
  for (const auto& row : Layer("PARCELLE_id_LABEL")) {
    if (row.at("OGR_OBJ_LNK") == "Objet_1834827") continue;
    const auto place = WktRings(row.at("WKT"));
    sheet.insert(place[0][0]);
  }
  for (const Label& l : fed.labels)
    if (l.layer == "PARCELLE_id") written.emplace(l.x, l.y);
  EXPECT_EQ(written, sheet);
}

// Sheet ZC with the link of one label to its parcel taken out: the parcel's value is written
// without a position, with a notice, and that FED goes back whole: the value in the new exchange,
// and no label for it.
TEST_P(RealSheetLink, ValueWhoseLabelIsGoneGoesBackWithoutOne) {
  if (!PrepareWithModel()) return;  // skipped or failed with the reason
  std::string vec = nvt::Bytes(dir_ / "EDZC01T1.VEC");
  const std::string link = "RTYSA03:LNK\r\nRIDSA37:Rel_IWW_Attribut_TEX_id_Objet_1834827";
  const std::size_t at = vec.find(link);
  ASSERT_NE(at, std::string::npos);
  const std::size_t next = vec.find("RTYSA", at + link.size());
  ASSERT_NE(next, std::string::npos);
  vec.erase(at, next - at);
  std::ofstream(dir_ / "EDZC01T1.VEC", std::ios::binary) << vec;

  ASSERT_EQ(
      Run(NVT_EDIGEO, {"-s", "EA", "-p", "cadastre", "-e", "E1", "-l", "EDZC01", "-a", "OUT"}), 0)
      << ::testing::PrintToString(Log("E1_echange.err"));
  const std::vector<std::string> errors = Log("E1_echange.err");
  EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& line) {
    return line.rfind(
               "Note : objet <EDZC01;SeTOP_1;FEA;Objet_1834827> : valeur <53> de l'attribut "
               "<TEX_id>",
               0) == 0;
  })) << ::testing::PrintToString(errors);
  ASSERT_EQ(
      Run(NVT_EDIGEO, {"-s", "AE", "-p", "cadastre", "-e", "E2", "-l", "LOT002", "-a", "OUT"}), 0)
      << ::testing::PrintToString(Log("E2_echange.err"));
  const std::string back = "ogr2ogr -f CSV gdal2 EDIGEOE2.THF -lco GEOMETRY=AS_WKT";
  ASSERT_EQ(Shell(dir_, back).status, 0) << back;
  std::string parcel;
  for (const auto& row : Rows(nvt::Bytes(dir_ / "gdal2" / "PARCELLE_id.csv"))) {
    if (row.at("IDU") != "354000ZC0053") continue;
    EXPECT_EQ(row.at("TEX"), "53");
    parcel = row.at("OBJECT_RID");
  }
  ASSERT_FALSE(parcel.empty());
  for (const auto& row : Rows(nvt::Bytes(dir_ / "gdal2" / "PARCELLE_id_LABEL.csv")))
    EXPECT_FALSE(row.at("OGR_OBJ_LNK") == parcel && row.at("ATR") == "TEX_id")
        << "a label the sheet has not: " << row.at("WKT");
}

// Sheet ZC with one boundary stone of a type its schema never defines: said as such, once, the
// stone counted as left out, and every other object written.
TEST_P(RealSheetLink, ObjectOfATypeTheSchemaDoesNotDefineIsSaidSo) {
  if (!PrepareWithModel()) return;  // skipped or failed with the reason
  std::string vec = nvt::Bytes(dir_ / "EDZC01S1.VEC");
  const std::string stone = "RIDSA13:Objet_1779448\r\n\r\nSCPCP24:EDZC01;SeSD;OBJ;BORNE_id";
  const std::size_t at = vec.find(stone);
  ASSERT_NE(at, std::string::npos);
  vec.replace(at + stone.size() - 8, 8, "BORNX_id");
  std::ofstream(dir_ / "EDZC01S1.VEC", std::ios::binary) << vec;

  EXPECT_EQ(
      Run(NVT_EDIGEO, {"-s", "EA", "-p", "cadastre", "-e", "E1", "-l", "EDZC01", "-a", "OUT"}),
      255);
  const std::vector<std::string> errors = Log("E1_echange.err");
  EXPECT_EQ(
      std::count(errors.begin(), errors.end(),
                 nvt::Message("ER", 373,
                              {"EDZC01;SeSPA_1;FEA;Objet_1779448", "EDZC01;SeSD;OBJ;BORNX_id"})),
      1)
      << ::testing::PrintToString(errors);
  EXPECT_FALSE(std::any_of(errors.begin(), errors.end(), [](const std::string& line) {
    return line.find("jamais d\351fini") != std::string::npos;
  })) << ::testing::PrintToString(errors);
  const Fed fed = ReadFed(dir_ / "OUT.ASC");
  EXPECT_EQ(fed.unreadable, 0);
  EXPECT_EQ(fed.records.at("BORNE"), 368);  // of the sheet's 369
}

// Sheet ZC with a face's link pointed at an arc missing from the lot: the parcel of that face is
// left out with the reference named (not as a ring that does not close), and the FED is written.
TEST_P(RealSheetLink, LinkToAMissingArcNamesTheReference) {
  if (!PrepareWithModel()) return;  // skipped or failed with the reason
  std::string vec = nvt::Bytes(dir_ / "EDZC01T1.VEC");
  const std::string link = "RIDSA26:Compo_LPO_Arc_151_Face_379";
  const std::string arc = "FTPCP26:EDZC01;SeTOP_1;PAR;Arc_151";
  const std::size_t at = vec.find(arc, vec.find(link));
  ASSERT_NE(vec.find(link), std::string::npos);
  ASSERT_NE(at, std::string::npos);
  vec.replace(at, arc.size(), "FTPCP27:EDZC01;SeTOP_1;PAR;Arc_9151");
  std::ofstream(dir_ / "EDZC01T1.VEC", std::ios::binary) << vec;

  EXPECT_EQ(
      Run(NVT_EDIGEO, {"-s", "EA", "-p", "cadastre", "-e", "E1", "-l", "EDZC01", "-a", "OUT"}),
      255);
  const std::vector<std::string> errors = Log("E1_echange.err");
  EXPECT_NE(
      std::find(errors.begin(), errors.end(),
                nvt::Message("ER", 374,
                             {"EDZC01;SeTOP_1;FEA;Objet_3213319", "EDZC01;SeTOP_1;PAR;Arc_9151"})),
      errors.end())
      << ::testing::PrintToString(errors);
  EXPECT_FALSE(std::any_of(errors.begin(), errors.end(), [](const std::string& line) {
    return line.find("ne se ferme pas") != std::string::npos ||
           line.find("impossibles \340 enregistrer") != std::string::npos;
  })) << ::testing::PrintToString(errors);
  const Fed fed = ReadFed(dir_ / "OUT.ASC");
  EXPECT_EQ(fed.unreadable, 0);
  EXPECT_EQ(fed.records.at("PARCELLE"), 77);  // of the sheet's 78
}

// Sheet ZC with the link from an arc to its first node pointed at an arc missing from the lot,
// or at an arc of another lot: the link is said with the arc, counted, and nothing else is left
// out (nodes' links are not translated, no object depends on them).
TEST_P(RealSheetLink, NodeLinkToAMissingArcIsSaidAndOnlyTheLinkLeftOut) {
  struct Case {
    const char* arc;
    std::string message;
    std::vector<std::string> counts;  // objects, relations, blocks of other lots
  };
  const Case cases[] = {
      {"FTPCP27:EDZC01;SeTOP_1;PAR;Arc_9150",
       nvt::Message(
           "ER", 375,
           {"EDZC01;SeTOP_1;LNK;Compo_IND_Arc_150_Noeud_1", "EDZC01;SeTOP_1;PAR;Arc_9150"}),
       {"0", "1", "0"}},
      {"FTPCP26:EDZX01;SeTOP_1;PAR;Arc_150",
       nvt::Message("ER", 371, {"EDZX01;SeTOP_1;PAR;Arc_150"}),
       {"0", "0", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arc);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    if (!PrepareWithModel()) return;  // skipped or failed with the reason
    std::string vec = nvt::Bytes(dir_ / "EDZC01T1.VEC");
    const std::string link = "RIDSA25:Compo_IND_Arc_150_Noeud_1";
    const std::string arc = "FTPCP26:EDZC01;SeTOP_1;PAR;Arc_150";
    const std::size_t at = vec.find(arc, vec.find(link));
    ASSERT_NE(vec.find(link), std::string::npos);
    ASSERT_NE(at, std::string::npos);
    vec.replace(at, arc.size(), c.arc);
    std::ofstream(dir_ / "EDZC01T1.VEC", std::ios::binary) << vec;

    EXPECT_EQ(
        Run(NVT_EDIGEO, {"-s", "EA", "-p", "cadastre", "-e", "E1", "-l", "EDZC01", "-a", "OUT"}),
        255);
    const std::vector<std::string> errors = Log("E1_echange.err");
    EXPECT_EQ(std::count(errors.begin(), errors.end(), c.message), 1)
        << ::testing::PrintToString(errors);
    EXPECT_NE(std::find(errors.begin(), errors.end(), nvt::Message("EA", 17, c.counts)),
              errors.end())
        << ::testing::PrintToString(errors);
    const Fed fed = ReadFed(dir_ / "OUT.ASC");
    EXPECT_EQ(fed.unreadable, 0);
    EXPECT_EQ(fed.records.at("PARCELLE"), 78);  // every parcel of the sheet
  }
}

INSTANTIATE_TEST_SUITE_P(Sheet, RealSheetLink, ::testing::Values(std::string("25354000ZC01")),
                         [](const auto& info) { return info.param.substr(8, 2); });

// Sheet AK with two faces spoilt as producers spoil them, each run EA then AE of its FED, GDAL
// reading both exchanges:
// - the hole of parcel 354000AK0094 (arc 428, clockwise) declared with the face on its right, its
//   inside: the ring is written as the hole the geometry makes of it, with a notice naming the
//   parcel, its IDU and the arc, and its area is GDAL's (889.74 m2, not 889.74 plus twice the
//   hole);
// - the single arc of parcel 354000AK0159 (the sheet's edge on its other side) cut to two distinct
//   points there and back: a face GDAL builds no polygon of. The parcel is left out and said so
//   with its IDU, the run ends as runs that leave objects out end, and AE takes the FED whole.
class RealSheetRing : public RealSheet {
 protected:
  // The parcels GDAL reads of the exchange, by IDU: area (empty without a polygon) and validity.
  std::map<std::string, std::pair<std::string, std::string>> Parcels(const std::string& thf) {
    const std::string command =
        "ogr2ogr -f CSV /vsistdout/ " + thf +
        " -dialect SQLite -sql 'SELECT IDU, ROUND(ST_Area(GEOMETRY), 2) AS area, "
        "ST_IsValid(GEOMETRY) AS valid FROM PARCELLE_id'";
    const Output out = Shell(dir_, command);
    EXPECT_EQ(out.status, 0) << command;
    std::map<std::string, std::pair<std::string, std::string>> parcels;
    for (const auto& row : Rows(out.out))
      parcels[row.at("IDU")] = {row.at("area"), row.at("valid")};
    return parcels;
  }
  void Spoil(const std::string& from, const std::string& to) {
    std::string vec = nvt::Bytes(dir_ / "EDAK01T1.VEC");
    const std::size_t at = vec.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    vec.replace(at, from.size(), to);
    std::ofstream(dir_ / "EDAK01T1.VEC", std::ios::binary) << vec;
  }
  // AE of the FED EA wrote, as EDIGEOE2.THF.
  int Back() {
    return Run(NVT_EDIGEO, {"-s", "AE", "-p", "cadastre", "-e", "E2", "-l", "LOT002", "-a", "OUT"});
  }
};

TEST_P(RealSheetRing, AHoleDeclaredOnItsInsideIsWrittenAsTheHoleItIs) {
  if (!PrepareWithModel()) return;  // skipped or failed with the reason
  Spoil("RIDSA26:Compo_LPO_Arc_428_Face_636\r\n\r\nSCPCP33:EDAK01;SeSD;REL;ID_S_RCO_FAC_GCHE",
        "RIDSA26:Compo_LPO_Arc_428_Face_636\r\n\r\nSCPCP33:EDAK01;SeSD;REL;ID_S_RCO_FAC_DRTE");
  ASSERT_EQ(
      Run(NVT_EDIGEO, {"-s", "EA", "-p", "cadastre", "-e", "E1", "-l", "EDAK01", "-a", "OUT"}), 0)
      << ::testing::PrintToString(Log("E1_echange.err"));
  const std::vector<std::string> errors = Log("E1_echange.err");
  EXPECT_EQ(std::count(errors.begin(), errors.end(),
                       nvt::Message("NT", 50,
                                    {"EDAK01;SeTOP_1;FEA;Objet_1839226", " (IDU <354000AK0094>)",
                                     "EDAK01;SeTOP_1;PAR;Arc_428"})),
            1)
      << ::testing::PrintToString(errors);
  const auto sheet = Parcels("EDIGEOE1.THF");
  ASSERT_EQ(sheet.at("354000AK0094"), std::make_pair(std::string("889.74"), std::string("1")));
  const Fed fed = ReadFed(dir_ / "OUT.ASC");
  long long sum = 0;
  for (const auto& ring : fed.parcels.at("354000AK0094").rings) sum += Area2(ring);
  EXPECT_NEAR(std::llabs(sum) / 2.0 / 10000.0, 889.74, 0.01);

  ASSERT_EQ(Back(), 0) << ::testing::PrintToString(Log("E2_echange.err"));
  EXPECT_EQ(Parcels("EDIGEOE2.THF"), sheet);
}

TEST_P(RealSheetRing, AFaceOfTwoDistinctPointsIsLeftOutWithItsIduAndTheFedGoesBackWhole) {
  if (!PrepareWithModel()) return;  // skipped or failed with the reason
  {
    std::string vec = nvt::Bytes(dir_ / "EDAK01T1.VEC");
    const std::size_t arc = vec.find("RIDSA07:Arc_411\r\n");
    ASSERT_NE(arc, std::string::npos);
    const std::size_t count = vec.find("PTCSN02:20\r\n", arc);
    ASSERT_NE(count, std::string::npos);
    // Its 20 "COR" lines become the first, the second and the first again.
    std::vector<std::string> cor;
    std::size_t end = count + 12;
    while (vec.compare(end, 3, "COR") == 0) {
      const std::size_t next = vec.find("\r\n", end) + 2;
      cor.push_back(vec.substr(end, next - end));
      end = next;
    }
    ASSERT_EQ(cor.size(), 20u);
    vec.replace(count, end - count, "PTCSN01:3\r\n" + cor[0] + cor[1] + cor[0]);
    std::ofstream(dir_ / "EDAK01T1.VEC", std::ios::binary) << vec;
  }
  EXPECT_EQ(
      Run(NVT_EDIGEO, {"-s", "EA", "-p", "cadastre", "-e", "E1", "-l", "EDAK01", "-a", "OUT"}),
      255);
  const std::vector<std::string> errors = Log("E1_echange.err");
  const std::string parcel = "EDAK01;SeTOP_1;FEA;Objet_1835672";
  EXPECT_EQ(std::count(
                errors.begin(), errors.end(),
                nvt::Message("ER", 450,
                             {parcel, " (IDU <354000AK0159>)", "moins de trois points distincts"})),
            1)
      << ::testing::PrintToString(errors);
  const auto sheet = Parcels("EDIGEOE1.THF");
  ASSERT_EQ(sheet.at("354000AK0159").first, "");  // no polygon: nothing to write
  const Fed fed = ReadFed(dir_ / "OUT.ASC");
  EXPECT_EQ(fed.unreadable, 0);
  EXPECT_FALSE(fed.parcels.contains("354000AK0159"));
  for (const auto& [idu, read] : sheet) {
    if (read.first.empty()) continue;
    SCOPED_TRACE(idu);
    ASSERT_TRUE(fed.parcels.contains(idu));
    long long sum = 0;
    for (const auto& ring : fed.parcels.at(idu).rings) sum += Area2(ring);
    EXPECT_NEAR(std::llabs(sum) / 2.0 / 10000.0, std::stod(read.first), 0.01);
  }

  ASSERT_EQ(Back(), 0) << ::testing::PrintToString(Log("E2_echange.err"));
  auto back = Parcels("EDIGEOE2.THF");
  auto expected = sheet;
  expected.erase("354000AK0159");
  EXPECT_EQ(back, expected);
}

INSTANTIATE_TEST_SUITE_P(Sheet, RealSheetRing, ::testing::Values(std::string("25354000AK01")),
                         [](const auto& info) { return info.param.substr(8, 2); });

}  // namespace

}  // namespace realsheet_test
}  // namespace
