#include "fed/fedwrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <bitset>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "fed/fed.h"
#include "fed/fedfields.h"
#include "fed/fedvalues.h"

namespace {

using namespace fedfields;

struct Repr {
  int type = kFedReprNone;
  std::bitset<kReprFieldCount> set;
  std::string label, texte;
  std::array<int32_t, kReprFieldCount> value{};
};

struct Section {
  bool is3D = false;
  int pointCount = 0;
  int type = 0;
  int flag = 0;
};

struct Record {
  int code = kFedCodeNone;
  std::string_view keyword;  // relations: their keyword
  int relationCode = 0;
  std::bitset<kFieldCount> set;
  std::array<int32_t, kFieldCount> value{};
  std::string nom, composant, objet, schema, relation;
  Date created, modified;
  Time createdTime, modifiedTime;
  std::vector<std::string> states;
  std::vector<Section> sections;
  std::vector<FedPoint> points;
  bool sectionOpen = false;
  Section current;
  std::vector<Repr> reprs;
  bool reprOpen = false;
  Repr repr;
};

// The writer's output pair, its current record and the count of records ended in the run.
struct Writer {
  std::FILE* asc = nullptr;
  std::FILE* rlt = nullptr;
  bool writing = false;  // mode "E"
  Record record;
  long ended = 0;
  std::string failedPath;  // the file the last open could not create, and the system's reason
  int failedErrno = 0;
} writer;

void Clear() { writer.record = Record{}; }

void EndRecord() {
  Clear();
  ++writer.ended;
}

void Append(std::string& out, const char* format, auto... values) {
  const int n = std::snprintf(nullptr, 0, format, values...);
  const size_t old = out.size();
  out.resize(old + static_cast<size_t>(n) + 1);
  std::snprintf(out.data() + old, static_cast<size_t>(n) + 1, format, values...);
  out.resize(old + static_cast<size_t>(n));
}

// "%12d" without the C library's reading of a format: points are most of a lot's lines.
void AppendWide(std::string& out, int value) {
  char digits[16];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  const auto length = static_cast<std::size_t>(end - digits);
  if (length < 12) out.append(12 - length, ' ');
  out.append(digits, length);
}

// A line of numbers each "%12d" and followed by ",", the last line of a section ending in ";".
void AppendPointLine(std::string& out, std::initializer_list<int> values, bool last) {
  std::size_t k = 0;
  for (const int value : values) {
    AppendWide(out, value);
    out.push_back(++k == values.size() && last ? ';' : ',');
  }
  out.push_back('\n');
}

// The reader takes the two years of a pair with the same number of digits, two or four.
bool YearsAlike(const Record& r) { return (r.created.year >= 1000) == (r.modified.year >= 1000); }

// "%d", and "%02d": a single digit gets a leading zero (a negative number has its sign for it).
void AppendNumber(std::string& out, int value) {
  char digits[16];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, static_cast<std::size_t>(end - digits));
}
void AppendTwo(std::string& out, int value) {
  if (value >= 0 && value <= 9) out.push_back('0');
  AppendNumber(out, value);
}

// "DD-MM-YYYY,HH:MM:SS," twice, each number as "%02d" but the year as "%d"; every record has it.
void AppendDates(std::string& out, const Record& r) {
  auto pair = [&out](const Date& date, const Time& time, char after) {
    AppendTwo(out, date.day);
    out.push_back('-');
    AppendTwo(out, date.month);
    out.push_back('-');
    AppendNumber(out, date.year);
    out.push_back(',');
    AppendTwo(out, time.hour);
    out.push_back(':');
    AppendTwo(out, time.minute);
    out.push_back(':');
    AppendTwo(out, time.second);
    out.push_back(after);
  };
  pair(r.created, r.createdTime, ',');
  pair(r.modified, r.modifiedTime, ';');
}

void AppendSections(std::string& out, const Record& r) {
  size_t next = 0;
  for (size_t k = 0; k < r.sections.size(); ++k) {
    const Section& s = r.sections[k];
    Append(out, s.is3D ? "1SEC3D%12d,%12d,\n" : "1SEC%12d,%12d,\n", static_cast<int>(k + 1),
           s.pointCount);
    for (int i = 0; i < s.pointCount; ++i) {
      const FedPoint& p = r.points[next++];
      const bool last = i + 1 == s.pointCount;
      if (s.is3D && last) {
        AppendPointLine(out, {p.x, p.y, p.z, s.type, s.flag}, true);
      } else if (last) {
        AppendPointLine(out, {p.x, p.y, s.type, s.flag}, true);
      } else if (s.is3D) {
        AppendPointLine(out, {p.x, p.y, p.z}, false);
      } else {
        AppendPointLine(out, {p.x, p.y}, false);
      }
    }
  }
}

void AppendRepr(std::string& out, const Repr& r) {
  const auto& v = r.value;
  const char* label = r.label.c_str();
  const char* texte = r.texte.c_str();
  switch (r.type) {
    case kFedReprTL:
      Append(out, "2%s,TL%d,%d,%d,%d,RC%d,TC%d,%s;\n", label, v[kNbc], v[kCoX], v[kCoY],
             v[kReprOrientation], v[kTailleCar], v[kOutilTrait], texte);
      break;
    case kFedReprTL3D:
      Append(out, "2%s,TL3D%d,%d,%d,%d,%d,RC%d,TC%d,%s;\n", label, v[kNbc], v[kCoX], v[kCoY],
             v[kCoZ], v[kReprOrientation], v[kTailleCar], v[kOutilTrait], texte);
      break;
    case kFedReprCT:
      Append(out, "2%s,CT%d,NC%d,RC%d,TC%d,%d,%s;\n", label, v[kNbc], v[kChampTexte], v[kTailleCar],
             v[kOutilTrait], v[kReprOrientation], texte);
      break;
    case kFedReprDS:
      Append(out, "2%s,DS%d,%d,%d,%d,%d,%d,%d,%d,RC%d,TC%d,SG%d,SV%d,%s;\n", label, v[kNbc],
             v[kCoX], v[kCoY], v[kReprOrientation], v[kCoVdX], v[kCoVdY], v[kCoVaX], v[kCoVaY],
             v[kTailleCar], v[kOutilTrait], v[kSection], v[kSegment], texte);
      break;
    case kFedReprDS3D:
      Append(out, "2%s,DS3D%d,%d,%d,%d,%d,%d,%d,%d,%d,RC%d,TC%d,SG%d,SV%d,%s;\n", label, v[kNbc],
             v[kCoX], v[kCoY], v[kCoZ], v[kReprOrientation], v[kCoVdX], v[kCoVdY], v[kCoVaX],
             v[kCoVaY], v[kTailleCar], v[kOutilTrait], v[kSection], v[kSegment], texte);
      break;
    case kFedReprSS:
      Append(out, "2%s,SS%d,%d,%d,%d,RC%d,TC%d,SG%d,SV%d,%s;\n", label, v[kNbc], v[kCoX], v[kCoY],
             v[kReprOrientation], v[kTailleCar], v[kOutilTrait], v[kSection], v[kSegment], texte);
      break;
    case kFedReprSS3D:
      Append(out, "2%s,SS3D%d,%d,%d,%d,%d,RC%d,TC%d,SG%d,SV%d,%s;\n", label, v[kNbc], v[kCoX],
             v[kCoY], v[kCoZ], v[kReprOrientation], v[kTailleCar], v[kOutilTrait], v[kSection],
             v[kSegment], texte);
      break;
    default:  // NG, DF
      Append(out, "2%s,%s%d,%s;\n", label, r.type == kFedReprNG ? "NG" : "DF", v[kNbc], texte);
      break;
  }
}

// The mandatory fields of a representation, in the order they are tested.
bool ReprComplete(const Repr& r) {
  auto has = [&](std::initializer_list<int> fields) {
    for (int f : fields) {
      if (!r.set[f]) return false;
    }
    return true;
  };
  if (!has({kLabel, kNbc, kTexte})) return false;
  if (r.type == kFedReprNG || r.type == kFedReprDF) return true;
  if (!has({kReprOrientation, kTailleCar, kOutilTrait})) return false;
  if (r.type == kFedReprCT) return has({kChampTexte});
  if (!has({kCoX, kCoY})) return false;
  if (r.type == kFedReprTL) return true;
  const bool is3D = r.type == kFedReprTL3D || r.type == kFedReprDS3D || r.type == kFedReprSS3D;
  if (is3D && !has({kCoZ})) return false;
  if (r.type == kFedReprTL3D) return true;
  if (!has({kSection, kSegment})) return false;
  if (r.type == kFedReprSS || r.type == kFedReprSS3D) return true;
  return has({kCoVdX, kCoVdY, kCoVaX, kCoVaY});
}

// The fields that every object record (SYMB, NL, SYMB3D, ED) must have.
bool ObjectHeadSet(const Record& r) {
  for (int f : {kNumero, kNomComposant, kDCrea, kHCrea, kDModif, kHModif}) {
    if (!r.set[f]) return false;
  }
  return true;
}

// The lines of an object record, or false when a mandatory field is missing.
bool FormatObject(const Record& r, std::string& out) {
  if (!ObjectHeadSet(r) || !YearsAlike(r)) return false;
  if (r.code == kFedCodeSymb && !(r.set[kCoIpX] && r.set[kCoIpY] && r.set[kOrientation])) {
    return false;
  }
  if (r.code == kFedCodeSymb3D &&
      !(r.set[kCoIpX] && r.set[kCoIpY] && r.set[kCoIpZ] && r.set[kOrientation])) {
    return false;
  }
  const auto& v = r.value;
  const std::string objet = r.set[kNomObjet] ? r.objet : " ";
  const std::string schema = r.set[kNomSchema] ? r.schema : "  ";
  switch (r.code) {
    case kFedCodeEd:
      // Most records of a lot: written without the C library's reading of a format.
      out += ";9";
      AppendWide(out, v[kNumero]);
      out += ',';
      out += r.composant.c_str();
      out += ',';
      out += objet.c_str();
      out += ';';
      break;
    case kFedCodeSymb:
      Append(out, ";3%12d,%s,%s,%12d,%12d,%12d;", v[kNumero], r.composant.c_str(), objet.c_str(),
             v[kCoIpX], v[kCoIpY], v[kOrientation]);
      break;
    case kFedCodeSymb3D:
      Append(out, ";6%12d,%s,%s,%12d,%12d,%12d,%12d;", v[kNumero], r.composant.c_str(),
             objet.c_str(), v[kCoIpX], v[kCoIpY], v[kCoIpZ], v[kOrientation]);
      break;
    default:  // NL
      Append(out, ";5%12d,%s,%s;", v[kNumero], r.composant.c_str(), objet.c_str());
      break;
  }
  AppendDates(out, r);
  out += schema;
  out += ";\n";
  if (r.code != kFedCodeNl) AppendSections(out, r);
  for (const std::string& state : r.states) {
    out += "4ETAT,";
    out += state;
    out += ";\n";
  }
  for (const Repr& repr : r.reprs) AppendRepr(out, repr);
  return true;
}

bool Write(std::FILE* file, const std::string& text) {
  return file != nullptr && writer.writing &&
         std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// Creates a file that must not exist yet; a failure is kept for FedOpenOutputFailure.
std::FILE* CreateNew(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  std::FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
  if (file != nullptr) return file;
  writer.failedPath = path;
  writer.failedErrno = errno;
  if (fd >= 0) ::close(fd);
  return nullptr;
}

}  // namespace

int FedOpenOutput(const char* base, const char* mode) {
  if (writer.asc != nullptr || writer.rlt != nullptr) return -1;
  const std::string ascPath = std::string(base) + ".ASC";
  const std::string rltPath = std::string(base) + ".RLT";
  const std::string_view m(mode);
  if (m == "L") {
    writer.asc = std::fopen(ascPath.c_str(), "r");
    writer.rlt = std::fopen(rltPath.c_str(), "r");
    if (writer.asc == nullptr || writer.rlt == nullptr) {
      if (writer.asc != nullptr) std::fclose(writer.asc);
      if (writer.rlt != nullptr) std::fclose(writer.rlt);
      writer.asc = writer.rlt = nullptr;
      return -1;
    }
    writer.writing = false;
    return 0;
  }
  if (m != "E") return -1;
  writer.failedPath.clear();
  writer.failedErrno = 0;
  writer.asc = CreateNew(ascPath);
  if (writer.asc == nullptr) return -1;
  writer.writing = true;
  writer.rlt = CreateNew(rltPath);
  if (writer.rlt == nullptr || !Write(writer.asc, "*****\n")) {
    // Leave nothing half made behind.
    std::fclose(writer.asc);
    std::remove(ascPath.c_str());
    if (writer.rlt != nullptr) {
      std::fclose(writer.rlt);
      std::remove(rltPath.c_str());
    }
    writer.asc = writer.rlt = nullptr;
    writer.writing = false;
    return -1;
  }
  return 0;
}

int FedOpenOutputFailure(std::string* path, int* error) {
  if (writer.failedErrno == 0) return 0;
  *path = writer.failedPath;
  *error = writer.failedErrno;
  return 1;
}

int FedCloseOutput() {
  if (writer.asc == nullptr) return -1;
  bool ok = true;
  for (std::FILE* file : {writer.asc, writer.rlt}) {
    if (writer.writing && !Write(file, "FIN\n")) ok = false;
    if (std::fclose(file) != 0) ok = false;
  }
  writer.asc = writer.rlt = nullptr;
  writer.writing = false;
  return ok ? 0 : -1;
}

int FedBeginRecord(std::string_view type) {
  if (writer.record.code != kFedCodeNone && writer.ended > 0) return -2;
  struct Name {
    std::string_view name;
    int code;
    int relationCode;
  };
  // clang-format off
  static constexpr Name kNames[] = {
      {"ETAT", kFedCodeEtat, 0},         {"SCHEMA", kFedCodeSchema, 0},
      {"ED", kFedCodeEd, 0},             {"SYMB", kFedCodeSymb, 0},
      {"SYMB3D", kFedCodeSymb3D, 0},     {"NL", kFedCodeNl, 0},
      {"FILSPERE", kFedCodeFilsPere, 1}, {"SPLRELAT", kFedCodeSplRelat, 2},
      {"GRAPHDBS", kFedCodeGraphDbs, 3}, {"GRAPHDEP", kFedCodeGraphDep, 4},
      {"GRAPHARR", kFedCodeGraphArr, 5}, {"RELNONDF", kFedCodeRelNonDf, 6},
  };
  // clang-format on
  Clear();
  for (const Name& n : kNames) {
    if (n.name == type) {
      writer.record.code = n.code;
      writer.record.keyword = n.name;
      writer.record.relationCode = n.relationCode;
      return 0;
    }
  }
  return -1;
}

int FedSetField(std::string_view keyword, std::string_view value) {
  Record& r = writer.record;
  if (r.code == kFedCodeNone) return -4;
  const FieldRule* rule = FindField(keyword, r.code);
  if (rule == nullptr) return -1;
  const int f = rule->field;
  if (f == kNomEtat) {
    for (const std::string& state : r.states) {
      if (state == value) return -2;
    }
    if (r.states.size() >= kFedMaxStates) return -2;
  } else if (r.set[f]) {
    return -2;
  }
  // Fields that only some of the codes carry.
  if (f == kCoIpZ && r.code != kFedCodeSymb3D) return -3;
  if (f == kNomRelation && r.code == kFedCodeFilsPere) return -3;
  switch (rule->check) {
    case Check::kText:
      if (!TextFits(value, rule->high)) return -3;
      break;
    case Check::kFedText:
      if (!FedTextFits(value, rule->high)) return -3;
      break;
    case Check::kInteger:
      if (!ParseInteger(value, rule->low, rule->high, r.value[f])) return -3;
      break;
    case Check::kDate:
      if (!ParseDate(value, f == kDCrea ? r.created : r.modified)) return -3;
      break;
    case Check::kTime:
      if (!ParseTime(value, f == kHCrea ? r.createdTime : r.modifiedTime)) return -3;
      break;
  }
  switch (f) {
    case kNom: r.nom = value; break;
    case kNomComposant: r.composant = value; break;
    case kNomObjet: r.objet = value; break;
    case kNomSchema: r.schema = value; break;
    case kNomRelation: r.relation = value; break;
    case kNomEtat: r.states.emplace_back(value); break;
    default: break;
  }
  r.set[f] = true;
  return 0;
}

int FedBeginSection(int is3D, int type, int flag) {
  Record& r = writer.record;
  if (r.sections.size() >= kFedMaxSections) return -4;
  if (r.sectionOpen && r.current.pointCount > 0) return -3;
  if (r.code != kFedCodeSymb && r.code != kFedCodeSymb3D && r.code != kFedCodeEd) return -2;
  const bool typeOk = (type >= 0 && type <= 64) || type == 500 || type == 510;
  if ((is3D != 0 && is3D != 1) || !typeOk || (flag != 0 && flag != 1)) return -1;
  r.current = Section{is3D == 1, 0, type, flag};
  r.sectionOpen = true;
  return 0;
}

int FedAddPoint(int32_t x, int32_t y, int32_t z) {
  Record& r = writer.record;
  if (r.points.size() >= kFedMaxPoints) return -2;
  // FED points are unsigned: the reader takes no sign in a point line.
  if (x < 0 || y < 0 || (r.current.is3D && z < 0) || !r.sectionOpen) return -1;
  r.points.push_back({x, y, r.current.is3D ? z : 0});
  ++r.current.pointCount;
  return 0;
}

int FedEndSection() {
  Record& r = writer.record;
  if (!r.sectionOpen || r.current.pointCount == 0) return -1;
  r.sections.push_back(r.current);
  r.sectionOpen = false;
  return 0;
}

int FedBeginRepr(std::string_view type) {
  Record& r = writer.record;
  if (r.reprs.size() >= kFedMaxReprs) return -4;
  if (r.reprOpen) return -3;
  const int t = FedReprTypeCode(type);
  if (t == kFedReprNone) return -1;
  bool allowed = false;
  switch (t) {
    case kFedReprTL:
    case kFedReprTL3D:
      allowed = r.code == kFedCodeSymb || r.code == kFedCodeSymb3D || r.code == kFedCodeEd;
      break;
    case kFedReprCT: allowed = r.code == kFedCodeSymb || r.code == kFedCodeSymb3D; break;
    case kFedReprNG:
    case kFedReprDF:
      allowed = r.code == kFedCodeSymb || r.code == kFedCodeNl || r.code == kFedCodeSymb3D ||
                r.code == kFedCodeEd;
      break;
    default: allowed = r.code == kFedCodeEd; break;  // DS, DS3D, SS, SS3D
  }
  if (!allowed) return -2;
  r.repr = Repr{};
  r.repr.type = t;
  r.reprOpen = true;
  return 0;
}

int FedSetReprField(std::string_view keyword, std::string_view value) {
  Record& r = writer.record;
  if (!r.reprOpen) return -1;
  Repr& repr = r.repr;
  const ReprRule* rule = FindReprField(keyword);
  if (rule == nullptr || (rule->types & Bit(repr.type)) == 0) return -1;
  const int f = rule->field;
  if (repr.set[f]) return -2;
  if (rule->check == Check::kText || rule->check == Check::kFedText) {
    const bool fits =
        rule->check == Check::kText ? TextFits(value, rule->high) : FedTextFits(value, rule->high);
    if (!fits) return -3;
    (f == kLabel ? repr.label : repr.texte) = value;
  } else if (!ParseInteger(value, rule->low, rule->high, repr.value[f])) {
    return -3;
  }
  repr.set[f] = true;
  return 0;
}

int FedEndRepr() {
  Record& r = writer.record;
  if (!r.reprOpen) return -1;
  if (!ReprComplete(r.repr)) {
    FedResetRecord();
    return -1;
  }
  r.reprs.push_back(r.repr);
  r.reprOpen = false;
  return 0;
}

int FedWriteRecord() {
  Record& r = writer.record;
  if (r.code == kFedCodeNone) {
    Clear();
    return -2;
  }
  std::string out;
  std::FILE* file = writer.asc;
  bool complete = true;
  switch (r.code) {
    case kFedCodeEtat:
      complete = r.set[kNom] && r.set[kNumero];
      if (complete) Append(out, ";4 %s,%2d;\n", r.nom.c_str(), r.value[kNumero]);
      break;
    case kFedCodeSchema:
      for (int f : {kNom, kLongueur, kHauteur, kDCrea, kHCrea, kDModif, kHModif}) {
        complete = complete && r.set[f];
      }
      complete = complete && YearsAlike(r);
      if (complete) {
        Append(out, ";1%s,%12d,%12d;", r.nom.c_str(), r.value[kLongueur], r.value[kHauteur]);
        AppendDates(out, r);
        out += "\n";
      }
      break;
    case kFedCodeSymb:
    case kFedCodeNl:
    case kFedCodeSymb3D:
    case kFedCodeEd:
      // An ED without section stays open: the caller resets it before the next record.
      if (r.code == kFedCodeEd && r.sections.empty() && ObjectHeadSet(r)) return -1;
      complete = FormatObject(r, out);
      break;
    default:  // relations
      file = writer.rlt;
      complete = r.set[kNumeroOp] && r.set[kNumeroOc];
      if (!complete) break;
      if (r.code == kFedCodeFilsPere) {
        Append(out, ";%s,%16d,%16d;\n", std::string(r.keyword).c_str(), r.value[kNumeroOp],
               r.value[kNumeroOc]);
      } else {
        Append(out, ";%s,%16d,%16d,%16d,%-8s;\n", std::string(r.keyword).c_str(), r.relationCode,
               r.value[kNumeroOp], r.value[kNumeroOc],
               r.set[kNomRelation] ? r.relation.c_str() : "");
      }
      break;
  }
  if (!complete) {
    EndRecord();
    return -1;
  }
  const bool written = Write(file, out);
  EndRecord();
  return written ? 0 : -3;
}

void FedResetRecord() { EndRecord(); }
