// An EA session started in this process in a scratch directory, with the pieces the FED output
// stage reads: a parameter model, the run state of the reading stages, a work base filled
// through the object base's wrapper and temporary files written as the split writes them.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "edigeo/edigeo.h"
#include "objbase/db.h"
#include "platform/platform.h"
#include "session/session.h"
#include "translator/eafile.h"
#include "translator/eastate.h"
#include "translator/eatemp.h"
#include "translator/eawork.h"

namespace eafixture {

struct Field {
  const char* name;
  char nature;
  char format;
  std::string value;
};

struct Block {
  int type;
  std::string id;
  std::vector<Field> fields;
};

inline Field Scp(const std::string& key) { return {"SCP", 'C', 'P', key}; }
inline Field Cor(const std::string& c) { return {"COR", 'C', 'C', c}; }
inline Field Nat(const char* name, long n) { return {name, 'S', 'N', std::to_string(n)}; }
inline Field Ref(const char* name, const std::string& ref) { return {name, 'C', 'P', ref}; }
inline Field Alpha(const char* name, const std::string& text) { return {name, 'S', 'A', text}; }

// An arc block through the points, given as C values.
inline Block Par(const std::string& id, const std::vector<std::string>& points) {
  Block b{EdiBlockPAR,
          id,
          {Scp("LOT_001;SC;PGE;ARC"), Nat("TYP", 1), Nat("PTC", static_cast<long>(points.size()))}};
  for (const std::string& p : points) b.fields.push_back(Cor(p));
  b.fields.push_back(Nat("ATC", 0));
  return b;
}

inline Block Pno(const std::string& id, const std::string& point) {
  return {EdiBlockPNO, id, {Scp("LOT_001;SC;PGE;NOD"), Nat("TYP", 1), Cor(point), Nat("ATC", 0)}};
}

// A link block of members, with (attribute key, value) pairs.
inline Block Lnk(const std::string& id, const std::string& scd,
                 const std::vector<std::string>& members,
                 const std::vector<std::pair<std::string, std::string>>& values = {}) {
  Block b{EdiBlockLNK, id, {Scp(scd), Nat("FTC", static_cast<long>(members.size()))}};
  for (const std::string& m : members) b.fields.push_back(Ref("FTP", m));
  b.fields.push_back(Nat("ATC", static_cast<long>(values.size())));
  for (const auto& [key, value] : values) {
    b.fields.push_back(Ref("ATP", key));
    b.fields.push_back(Alpha("ATV", value));
  }
  return b;
}

inline void MakeBlock(const Block& b, MtflBlock& block) {
  ASSERT_EQ(MtflBlockCreate(b.type, &block), 1);
  ASSERT_EQ(MtflBlockSetId(b.id.c_str(), &block), 1);
  for (const Field& f : b.fields) {
    MtflField field{};
    ASSERT_EQ(MtflFieldCreate(f.name, &field), 1);
    ASSERT_EQ(MtflFieldSetNature(f.nature, &field), 1);
    ASSERT_EQ(MtflFieldSetFormat(f.format, &field), 1);
    ASSERT_EQ(MtflFieldSetValue(f.value.size(), f.value.c_str(), &field), 1) << f.value;
    ASSERT_EQ(MtflBlockAddField(&field, &block), 1);
  }
}

inline void WriteMetafile(const std::string& name, const std::vector<Block>& blocks) {
  MtflHandle metafile = 0;
  int charset = EdiCharsetIrv;
  ASSERT_EQ(EaFileOpen(name, kEaOpenWrite, &metafile, &charset), 0) << name;
  for (const Block& b : blocks) {
    MtflBlock block{};
    MakeBlock(b, block);
    ASSERT_EQ(MtflWriteBlock(metafile, &block), 1) << b.id;
    MtflBlockDestroy(&block);
  }
  ASSERT_EQ(EaFileClose(metafile), 0);
}

// A temporary file of arcs, nodes or text placements, written as the split writes it (with the
// model's factors as they are now).
inline void WriteTemp(const std::string& name, const std::vector<Block>& blocks) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0) << name;
  EaTempWriter writer;
  writer.Start(fd, name);
  for (const Block& b : blocks) {
    MtflBlock block{};
    MakeBlock(b, block);
    ASSERT_EQ(writer.Add(&block), 0) << b.id;
    MtflBlockDestroy(&block);
  }
  ASSERT_EQ(writer.Close(), 0) << name;
}

// Work base objects, made as the split stage makes them.
inline int NewObject(const std::string& name, int workClass) {
  int object = 0, given = 0;
  EXPECT_EQ(DbNewObject(&object), 0);
  EXPECT_EQ(DbSetClass(object, workClass), 0);
  EXPECT_EQ(DbSetName(object, name.c_str(), &given), 0);
  EXPECT_EQ(given, 1);
  int words[10] = {};
  EXPECT_EQ(DbPutAttrs(object, words), 0);
  return object;
}

inline void Relate(int a, int kind, int b) { EXPECT_EQ(DbLink(a, kind, b), 0); }

inline void PackText(const std::string& text, std::vector<int>& words) {
  words.push_back(static_cast<int>(text.size()));
  for (std::size_t i = 0; i < text.size(); i += 4) {
    char four[4] = {0, 0, 0, 0};
    std::memcpy(four, text.data() + i, std::min<std::size_t>(4, text.size() - i));
    words.push_back(DbTextWord(four));
  }
}

// The object's attribute values, stored as the split stage stores them.
inline void PutValues(int object, const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<int> words{static_cast<int>(pairs.size())};
  for (const auto& [key, value] : pairs) {
    PackText(key, words);
    PackText(value, words);
  }
  int attrs[10] = {static_cast<int>(words.size())};
  EXPECT_EQ(DbPutAttrs(object, attrs), 0);
  EXPECT_EQ(DbPutData(object, static_cast<int>(words.size()), words.data()), 0);
}

class EaSession : public ::testing::Test {
 protected:
  static constexpr const char* kVec = "LOT_001;V1";
  static constexpr const char* kScd = "LOT_001;SC";

  void Start(bool note) {
    namespace fs = std::filesystem;
    char dirTemplate[] = "/tmp/ea_write_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    dir_ = dirTemplate;
    back_ = fs::current_path();
    fs::current_path(dir_);
    std::ofstream("m.par") << "\n";
    std::ofstream("EDIGEOE1.THF") << "\n";
    setenv("TAVO_ADM", NORVA_SOURCE_DIR "/adm", 1);
    std::vector<const char*> args = {"nvt_edigeo", "-s", "EA",     "-p", "m",   "-e",
                                     "E1",         "-l", "LOT001", "-a", "base"};
    if (note) args.push_back("-n");
    args.push_back(nullptr);
    ASSERT_EQ(SesStart(static_cast<int>(args.size()) - 1, const_cast<char**>(args.data()), "t"), 0);
    errorStart_ = Lines("E1_echange.err").size();
    resultStart_ = Lines("E1_echange.res").size();
    ParTheModel() = ParModel{};
    ParTheModel().general.xyFactor = 100;
    ParTheModel().general.zFactor = 1;
    EaState& state = EaTheState();
    state.exchangeDate = "20001231";
    state.vecFiles = {{kVec, "LOT001V1.VEC", 1}};
    // The split stage leaves the four temporary files, empty or not.
    for (const char* name : {"LOT001V1.PAR", "LOT001V1.PNO", "LOT001V1.ECR"}) WriteTemp(name, {});
    WriteMetafile("LOT001V1.LNK", {});
  }
  void SetUp() override { Start(false); }
  void TearDown() override {
    SesEnd(0);
    std::filesystem::current_path(back_);
    std::filesystem::remove_all(dir_);
  }

  static std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::vector<std::string> Errors() const {
    auto lines = Lines("E1_echange.err");
    return {lines.begin() + static_cast<long>(errorStart_), lines.end()};
  }
  std::vector<std::string> Results() const {
    auto lines = Lines("E1_echange.res");
    return {lines.begin() + static_cast<long>(resultStart_), lines.end()};
  }
  // Both logs' new lines, to show with a failure.
  std::string Logs() const {
    std::string out;
    for (const std::string& line : Errors()) out += "err: " + line + "\n";
    for (const std::string& line : Results()) out += "res: " + line + "\n";
    return out;
  }
  static std::string Line(const char* className, int number,
                          const std::vector<std::string>& params = {}) {
    int set = SesMessageClassNumber(className);
    return params.empty() ? MsgGetText(SesCatalogue(), set, number, " ")
                          : MsgFormatText(SesCatalogue(), set, number, " ", {}, {}, {}, params);
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Model pieces, kept in the model's lists so that their addresses stay.
  ParCompo& Compo(const std::string& code, const std::string& kind) {
    ParCompo& c = ParTheModel().compos.emplace_back();
    c.code = code;
    c.kind = kind;
    c.designated = "NOM";
    return c;
  }
  ParDonnee& Data(ParCompo& compo, const std::string& name, const std::string& kind) {
    ParDonnee& d = compo.data.emplace_back();
    d.name = name;
    d.kind = kind;
    d.first = "1";
    d.second = "2";
    d.tcar = "3";
    return d;
  }
  ParEquivCo& Equiv(ParCompo& compo, const std::string& objet, const std::string& kind) {
    ParObjet& o = ParTheModel().objets.emplace_back();
    o.name = objet;
    ParEquivCo& e = ParTheModel().equivCos.emplace_back();
    e.compoCode = compo.code;
    e.objetName = objet;
    e.compo = &compo;
    e.objet = &o;
    e.kind = kind;
    return e;
  }
  ParEquivCoAttr& Corr(ParEquivCo& e, ParDonnee& data, const std::string& attribute) {
    ParEquivCoAttr& a = e.attrs.emplace_back();
    a.dataName = data.name;
    a.attrName = attribute;
    a.data = &data;
    a.composed = "_*_";
    a.sourceKind = "_*_";
    a.targetKind = "_*_";
    a.targetNumber = "_*_";
    return a;
  }
  // An SCD entry; the table is kept in key order.
  std::string Scd(const std::string& type, const std::string& id, const std::string& dic = "") {
    std::string key = std::string(kScd) + ";" + type + ";" + id;
    auto& scd = EaTheState().scd;
    scd.push_back({key, dic, id, ""});
    std::sort(scd.begin(), scd.end(),
              [](const EaScdEntry& a, const EaScdEntry& b) { return a.key < b.key; });
    return key;
  }
  // A geographic object of the schema definition objet, with its attribute values.
  int Object(const std::string& id, const std::string& objet,
             const std::vector<std::pair<std::string, std::string>>& values = {}) {
    std::string key = std::string(kScd) + ";OBJ;" + objet;
    int definition = 0;
    EXPECT_EQ(DbFindByName(key.c_str(), &definition), 0);
    if (definition == 0) definition = NewObject(key, EaClassSchema);
    int object = NewObject(Ref(id), EaClassObject);
    if (!values.empty()) PutValues(object, values);
    EXPECT_EQ(EaSetSchema(object, definition), 0);
    return object;
  }
  static std::string Ref(const std::string& id, const char* type = "FEA") {
    return std::string(kVec) + ";" + type + ";" + id;
  }
  int Primitive(const std::string& id, const char* type) {
    return NewObject(Ref(id, type), EaClassPrimitive);
  }

  std::filesystem::path dir_, back_;
  std::size_t errorStart_ = 0, resultStart_ = 0;
};

}  // namespace eafixture
