// The VEC split stage in an "EA" session: which blocks go to which temporary file, what the
// work base holds afterwards (objects, classes, placeholders, links and their kinds, attribute
// data), the counts it reports, and its failures. The description tables are filled by hand as
// the reading stages would; the VEC files are written through the metafile layer.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ea_session_run.h"
#include "ea_testing.h"
#include "edigeo/edigeo.h"
#include "objbase/db.h"
#include "translator/eadesc.h"
#include "translator/eafile.h"
#include "translator/eascd.h"
#include "translator/easplit.h"
#include "translator/eastate.h"
#include "translator/eatemp.h"
#include "translator/eawork.h"

namespace {
namespace easplit_test {

namespace {

using splittest::Message;
using splittest::RunInSession;

struct Field {
  const char* name;
  char format;
  std::string value;
};

struct Block {
  int type;
  std::string id;
  std::vector<Field> fields;
};

// Fields of the usual blocks. References of the VEC subset "G;S1" and of the SCD "G;SD".
std::string Vec(const std::string& typeAndId) { return "G;S1;" + typeAndId; }
std::string Scd(const std::string& typeAndId) { return "G;SD;" + typeAndId; }

Block Primitive(int type, const std::string& id, const std::string& scd) {
  return {type, id, {{"SCP", 'P', Scd(scd)}}};
}

Block Feature(const std::string& id, const std::string& scd,
              const std::vector<std::pair<std::string, std::string>>& attributes) {
  Block b{EdiBlockFEA,
          id,
          {{"SCP", 'P', Scd(scd)},
           {"CM1", 'C', ""},
           {"CM2", 'C', ""},
           {"REF", 'C', ""},
           {"ATC", 'N', std::to_string(attributes.size())}}};
  for (const auto& [key, value] : attributes) {
    b.fields.push_back({"ATP", 'P', Scd(key)});
    b.fields.push_back({"ATV", 'T', value});
  }
  return b;
}

// Members as "FEA;r1" or "PAR;a1/P" (with a sense).
Block Link(const std::string& id, const std::string& scd, const std::vector<std::string>& members) {
  Block b{EdiBlockLNK, id, {{"SCP", 'P', Scd(scd)}, {"FTC", 'N', std::to_string(members.size())}}};
  for (const std::string& m : members) {
    std::size_t slash = m.find('/');
    b.fields.push_back({"FTP", 'P', Vec(m.substr(0, slash))});
    if (slash != std::string::npos) b.fields.push_back({"SNS", 'A', m.substr(slash + 1)});
  }
  return b;
}

// The field as the metafile layer takes it, its value unchecked: the lot is the test's to shape.
bool AddField(const Field& f, MtflBlock* block) {
  MtflField field{};
  if (MtflFieldCreate(f.name, &field) != 1) return false;
  const char nature = f.format == 'P' || f.format == 'N' ? 'C' : 'S';
  const bool ok =
      MtflFieldSetNature(nature, &field) == 1 && MtflFieldSetFormat(f.format, &field) == 1 &&
      (f.value.empty() || MtflFieldSetValue(f.value.size(), f.value.c_str(), &field) == 1);
  if (!ok || MtflBlockAddField(&field, block) != 1) {
    MtflFieldDestroy(&field);
    return false;
  }
  return true;
}

bool WriteMetafile(const std::string& name, const std::vector<Block>& blocks) {
  MtflHandle file = 0;
  int charset = EdiCharset8859_1;
  if (EaFileOpen(name, kEaOpenWrite, &file, &charset) != 0) return false;
  bool ok = true;
  for (const Block& b : blocks) {
    MtflBlock block{};
    ok = ok && MtflBlockCreate(b.type, &block) == 1 && MtflBlockSetId(b.id.c_str(), &block) == 1;
    for (const Field& f : b.fields) ok = ok && AddField(f, &block);
    ok = ok && MtflWriteBlock(file, &block) == 1;
    MtflBlockDestroy(&block);
  }
  return EaFileClose(file) == 0 && ok;
}

// The identifiers of the records of a temporary file of arcs, nodes or text placements, each
// after a blank: a record is its size (4 bytes), block type (1), identifier length (2) and
// identifier, then what the block holds.
std::string TempIdentifiers(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::string ids;
  for (uint32_t size = 0; in.read(reinterpret_cast<char*>(&size), sizeof size);) {
    std::string record(size, '\0');
    if (size < 3 || !in.read(record.data(), size)) return ids + " cut";
    uint16_t length = 0;
    std::memcpy(&length, record.data() + 1, sizeof length);
    ids += " " + record.substr(3, length);
  }
  return ids;
}

// "charset id id ..." of a metafile, or "unreadable"; the identifiers of a temporary file of
// arcs, nodes or text placements.
std::string Identifiers(const std::string& name) {
  if (!name.ends_with(".LNK")) return TempIdentifiers(name);
  MtflHandle file = 0;
  int charset = 0;
  if (EaFileOpen(name, kEaOpenRead, &file, &charset) != 0) return "unreadable";
  std::string ids = std::to_string(charset);
  while (MtflAtEnd(file) == 0) {
    MtflBlock block{};
    int type = 0;
    std::string id;
    unsigned long count = 0;
    if (EaNextBlock(file, &block, &type, &id, &count) != 0) break;
    ids += " " + id;
    MtflBlockDestroy(&block);
  }
  EaFileClose(file);
  return ids;
}

std::string NameOf(int object) {
  char name[81] = {};
  return DbGetName(object, name) == 0 ? name : "?";
}

// "name: [schema definition] other/kind other/kind ..." of the object named so.
std::string Relations(const std::string& name) {
  int object = 0;
  DbFindByName(name.c_str(), &object);
  int count = 0, related[50] = {}, kinds[50] = {}, schema = 0;
  if (object == 0 || DbRelatedList(object, 1, 50, &count, related, kinds) != 0 ||
      EaSchemaOf(object, &schema) != 0)
    return name + ": none";
  std::string line = name + ":";
  if (schema != 0) line += " [" + NameOf(schema) + "]";
  for (int i = 0; i < count; ++i) line += " " + NameOf(related[i]) + "/" + std::to_string(kinds[i]);
  return line;
}

// "class n: name name ..." of the class.
std::string Members(EaWorkClass workClass) {
  std::string line = "class " + std::to_string(workClass) + ":";
  for (int i = 1;; ++i) {
    int object = 0;
    if (DbClassNthObject(workClass, i, &object) != 0 || object == 0) break;
    line += " " + NameOf(object);
  }
  return line;
}

std::string Data(const std::string& name) {
  int object = 0, words[20] = {};
  DbFindByName(name.c_str(), &object);
  if (object == 0 || DbGetAttrs(object, words) != 0) return name + " unreadable";
  std::string line = name + " words " + std::to_string(words[0]);
  if (words[0] < 1) return line;
  std::vector<int> data(static_cast<std::size_t>(words[0]));
  int read = 0;
  EaAttributes attributes;
  if (DbGetData(object, 1, words[0], &read, data.data()) != 0 ||
      !EaUnpackAttributes(data, attributes))
    return line + " bad data";
  for (const auto& [key, value] : attributes) line += " " + key + "=" + value;
  return line;
}

// The description tables of a lot whose model maps roads (lines), buildings (surfaces),
// boundary marks (symbols with text placements) and a complex object.
void FillTables(int structureCode = 1) {
  EaState& state = EaTheState();
  state.vecFiles = {{"G;S1", "LOT001S1.VEC", structureCode}, {"G;S2", "LOT001S2.VEC", 4}};
  auto obj = [](const char* id, const char* kind) { return EaScdEntry{Scd(id), "", "", kind}; };
  state.scd = {obj("OBJ;ROUTE", "LIN"),   obj("OBJ;BAT", "ARE"),   obj("OBJ;BORNE", "PCT"),
               obj("OBJ;CPX", "CPX"),     obj("ATT;NOM", ""),      obj("ASS;LONGE", ""),
               obj("REL;C_ROUTE", "IDR"), obj("REL;C_BAT", "IDB"), obj("REL;C_CPX", "ICO"),
               obj("REL;GCHE", "LPO"),    obj("REL;DRTE", "RPO"),  obj("REL;AUTRE", "FND"),
               obj("PGE;ARC", ""),        obj("PGE;NOD", ""),      obj("PGE;FAC", "")};
  std::sort(state.scd.begin(), state.scd.end(),
            [](const EaScdEntry& a, const EaScdEntry& b) { return a.key < b.key; });
  state.textObjects = {Scd("OBJ;TXT"), Scd("REL;C_TXT"), Scd("PGE;TNOD")};
  std::sort(state.textObjects.begin(), state.textObjects.end());
  state.textLinks = {{Scd("ASS;IWW"), {2}}, {Scd("OBJ;BORNE"), {}}};
  state.keys.atr = Scd("ATT;ATR");
  state.keys.oriSymb = Scd("ATT;ORI");
}

std::vector<Block> LotBlocks() {
  return {
      Primitive(EdiBlockPAR, "a1", "PGE;ARC"),
      Primitive(EdiBlockPAR, "a2", "PGE;ARC"),
      Primitive(EdiBlockPNO, "n1", "PGE;NOD"),
      Primitive(EdiBlockPFE, "f1", "PGE;FAC"),
      Primitive(EdiBlockPNO, "x1", "PGE;INCONNU"),
      // Sides first: the arc and the face are then named by their side links.
      Link("l3", "REL;GCHE", {"PAR;a1", "PFE;f1"}),
      Link("l4", "REL;DRTE", {"PAR;a1", "PFE;f1"}),
      // A road defined after its attributes; one value is of an unmapped attribute, one empty.
      Feature("r1", "OBJ;ROUTE",
              {{"ATT;NOM", "Rue Haute"}, {"ATT;XX", "z"}, {"ATT;ORI", "45.25"}, {"ATT;NOM", ""}}),
      Link("l1", "REL;C_ROUTE", {"FEA;r1", "PAR;a1/P", "PAR;a2/M"}),
      Feature("b1", "OBJ;BAT", {}),
      Link("l2", "REL;C_BAT", {"FEA;b1", "PFE;f1"}),
      Feature("c1", "OBJ;CPX", {}),
      Link("l5", "REL;C_CPX", {"FEA;c1", "FEA;r1", "FEA;b1"}),
      Link("l6", "ASS;LONGE", {"FEA;r1", "FEA;b1"}),
      Link("l7", "REL;AUTRE", {"FEA;r1", "FEA;b1"}),
      Feature("t1", "OBJ;TXT", {{"ATT;ATR", Scd("ATT;NOM")}, {"ATT;DI3", "1"}}),
      Feature("t2", "OBJ;TXT", {{"ATT;ATR", Scd("ATT;XX")}}),
      Primitive(EdiBlockPNO, "tn1", "PGE;TNOD"),
      Link("l8", "REL;C_TXT", {"FEA;t1", "PNO;tn1"}),
      Feature("p1", "OBJ;BORNE", {}),
      Link("l9", "REL;C_BAT", {"FEA;p1", "PNO;n1"}),
      Link("l10", "ASS;IWW", {"FEA;p1", "FEA;t1"}),
  };
}

TEST(EaSplitVec, SortsBlocksIntoTemporaryFilesAndFillsTheWorkBase) {
  auto run = RunInSession([](std::ostream& seen) {
    FillTables();
    if (!WriteMetafile("LOT001S1.VEC", LotBlocks())) seen << "fixture not written\n";
    seen << "result " << EaSplitVec() << '\n';
    for (const char* extension : {".PAR", ".PNO", ".LNK", ".ECR"})
      seen << extension << ' ' << Identifiers(std::string("LOT001S1") + extension) << '\n';
    for (EaWorkClass c : {EaClassFace, EaClassArc, EaClassPlaceholder, EaClassObject,
                          EaClassComplex, EaClassText, EaClassPrimitive, EaClassSchema})
      seen << Members(c) << '\n';
    for (const char* name :
         {"G;S1;FEA;r1", "G;S1;FEA;b1", "G;S1;PFE;f1", "G;S1;FEA;c1", "G;S1;FEA;t1", "G;S1;FEA;p1"})
      seen << Relations(name) << '\n';
    seen << Data("G;S1;FEA;r1") << '\n' << Data("G;S1;FEA;b1") << '\n';
    const EaSplitCounts& n = EaSplitCounters();
    seen << "counts " << n.blocksRead << ' ' << n.blocksWritten << ' ' << n.objectsEntered << ' '
         << n.semanticLinks << ' ' << n.numbered << '\n';
    for (const std::string& key : EaTextAttrTable()) seen << "shown " << key << '\n';
  });
  ASSERT_TRUE(run.ran);
  const std::vector<std::string> expected = {
      "result 0",
      ".PAR  a1 a2",
      ".PNO  n1 tn1",
      ".LNK 3 l5 l6",
      ".ECR  t1",
      "class 1: G;S1;PFE;f1",
      "class 2: G;S1;PAR;a1",
      "class 3:",
      "class 4: G;S1;FEA;r1 G;S1;FEA;b1 G;S1;FEA;p1",
      "class 5: G;S1;FEA;c1",
      "class 6: G;S1;FEA;t1",
      "class 7: G;S1;PAR;a2 G;S1;PNO;tn1 G;S1;PNO;n1",
      "class 8: G;SD;OBJ;ROUTE G;SD;OBJ;BAT G;SD;OBJ;CPX G;SD;OBJ;BORNE",
      "G;S1;FEA;r1: [G;SD;OBJ;ROUTE] G;S1;PAR;a1/6 G;S1;PAR;a2/7 G;S1;FEA;c1/3",
      "G;S1;FEA;b1: [G;SD;OBJ;BAT] G;S1;PFE;f1/5 G;S1;FEA;c1/3",
      "G;S1;PFE;f1: G;S1;PAR;a1/2 G;S1;FEA;b1/5",
      "G;S1;FEA;c1: [G;SD;OBJ;CPX] G;S1;FEA;r1/3 G;S1;FEA;b1/3",
      "G;S1;FEA;t1: G;S1;PNO;tn1/5 G;S1;FEA;p1/4",
      "G;S1;FEA;p1: [G;SD;OBJ;BORNE] G;S1;PNO;n1/5 G;S1;FEA;t1/4",
      "G;S1;FEA;r1 words 16 G;SD;ATT;NOM=Rue Haute G;SD;ATT;ORI=45.25",
      "G;S1;FEA;b1 words 0",
      "counts 22 7 4 1 8",
      "shown G;SD;ATT;NOM",
  };
  EXPECT_EQ(run.seen, expected);
  EXPECT_EQ(run.errors, std::vector<std::string>{});
  EXPECT_EQ(run.results,
            (std::vector<std::string>{Message("TX", 12, {"22"}), Message("TX", 13, {"7"}),
                                      Message("TX", 14, {"4"}), Message("TX", 15, {"1"})}));
  for (const char* extension : {".PAR", ".PNO", ".LNK", ".ECR"})
    EXPECT_EQ(run.leftFiles.count(std::string("LOT001S1") + extension), 0u) << extension;
}

// The lot of the description stages' tests, read by those stages, with a VEC file of parcels,
// their faces and text placements.
TEST(EaSplitVec, SplitsALotReadByTheDescriptionStages) {
  auto run = RunInSession(
      [](std::ostream& seen) {
        eatest::FillModel();
        eatest::WriteLot();
        auto scd = [](const char* type, const char* id) { return eatest::Scd(type, id); };
        auto vec = [](const std::string& typeAndId) { return "LOT_001;VEC_T1;" + typeAndId; };
        auto link = [&](const char* id, const std::string& pointer,
                        const std::vector<std::string>& members) {
          Block b{EdiBlockLNK,
                  id,
                  {{"SCP", 'P', pointer}, {"FTC", 'N', std::to_string(members.size())}}};
          for (const std::string& m : members) b.fields.push_back({"FTP", 'P', vec(m)});
          return b;
        };
        auto feature = [&](const char* id, const std::string& pointer, const std::string& key,
                           const std::string& value) {
          return Block{EdiBlockFEA,
                       id,
                       {{"SCP", 'P', pointer},
                        {"CM1", 'C', ""},
                        {"CM2", 'C', ""},
                        {"REF", 'C', ""},
                        {"ATC", 'N', "1"},
                        {"ATP", 'P', key},
                        {"ATV", 'T', value}}};
        };
        WriteMetafile(
            "LOT001T1.VEC",
            {{EdiBlockPAR, "a1", {{"SCP", 'P', scd("PGE", "ID_S_PRI_ARC")}}},
             {EdiBlockPFE, "f1", {{"SCP", 'P', scd("PGE", "ID_S_PRI_FAC")}}},
             {EdiBlockPNO, "n1", {{"SCP", 'P', scd("PGE", "ID_S_PRI_NOD")}}},
             feature("p1", scd("OBJ", "PARCELLE"), scd("ATT", "NATURE"), "01"),
             link("lp", scd("REL", "ID_S_RCO_FAC_GCHE"), {"PAR;a1", "PFE;f1"}),
             link("ip", scd("REL", "ID_S_RCO_PARCELLE"), {"FEA;p1", "PFE;f1"}),
             feature("t1", scd("OBJ", "TEXTE"), scd("ATT", "ATR_S"), scd("ATT", "NATURE")),
             link("it", scd("REL", "ID_S_RCO_TEXTE"), {"FEA;t1", "PNO;n1"}),
             link("iw", scd("ASS", "TEXTE_PARCELLE"), {"FEA;p1", "FEA;t1"}),
             link("v", scd("ASS", "VOISIN"), {"FEA;p1", "FEA;p1"})});
        seen << "read " << EaReadThf() << EaReadGen() << EaReadDic() << EaReadScd()
             << EaCheckModelRefs() << '\n';
        seen << "split " << EaSplitVec() << '\n';
        for (const char* extension : {".PAR", ".PNO", ".LNK", ".ECR"})
          seen << extension << ' ' << Identifiers(std::string("LOT001T1") + extension) << '\n';
        seen << Relations("LOT_001;VEC_T1;FEA;p1") << '\n';
        seen << Relations("LOT_001;VEC_T1;FEA;t1") << '\n';
        seen << Relations("LOT_001;VEC_T1;PFE;f1") << '\n';
        seen << Data("LOT_001;VEC_T1;FEA;p1") << '\n';
        for (const std::string& key : EaTextAttrTable()) seen << "shown " << key << '\n';
      },
      "E1");
  ASSERT_TRUE(run.ran);
  const std::vector<std::string> expected = {
      "read 00000",
      "split 0",
      ".PAR  a1",
      ".PNO  n1",
      ".LNK 3 v",
      ".ECR  t1",
      "LOT_001;VEC_T1;FEA;p1: [LOT_001;SCD_01;OBJ;PARCELLE] LOT_001;VEC_T1;PFE;f1/5 "
      "LOT_001;VEC_T1;FEA;t1/4",
      "LOT_001;VEC_T1;FEA;t1: LOT_001;VEC_T1;PNO;n1/5 LOT_001;VEC_T1;FEA;p1/4",
      "LOT_001;VEC_T1;PFE;f1: LOT_001;VEC_T1;PAR;a1/2 LOT_001;VEC_T1;FEA;p1/5",
      "LOT_001;VEC_T1;FEA;p1 words 11 LOT_001;SCD_01;ATT;NATURE=01",
      "shown LOT_001;SCD_01;ATT;NATURE",
  };
  EXPECT_EQ(run.seen, expected);
  EXPECT_EQ(run.errors, std::vector<std::string>{});
}

TEST(EaSplitVec, VecFileOfStructureFourIsNeitherOpenedNorSplit) {
  auto run = RunInSession([](std::ostream& seen) {
    FillTables(4);
    seen << "result " << EaSplitVec() << '\n';
    std::ifstream par("LOT001S1.PAR");
    seen << "split " << par.is_open() << '\n';
  });
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.seen, (std::vector<std::string>{"result 0", "split 0"}));
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(run.results.front(), Message("TX", 12, {"0"}));
}

// An object named but never defined, in this lot or in another, is reported by its reference
// and counted; the stage goes on without what depends on it.
TEST(EaSplitVec, ObjectNeverDefinedIsReportedByItsReferenceAndTheStageGoesOn) {
  auto run = RunInSession([](std::ostream& seen) {
    FillTables();
    WriteMetafile("LOT001S1.VEC", {Feature("r9", "OBJ;ROUTE", {{"ATT;NOM", "Impasse"}})});
    seen << "result " << EaSplitVec() << '\n';
    int object = 0;
    DbFindByName("_TMP;G;S1;FEA;r9", &object);
    seen << "No " << object << '\n';
    seen << "left out " << EaTheState().omittedObjects << " " << EaTheState().foreignBlocks;
  });
  ASSERT_TRUE(run.ran);
  ASSERT_EQ(run.seen.size(), 3u);
  EXPECT_EQ(run.seen[0], "result 0");
  EXPECT_EQ(run.seen[2], "left out 1 0");
  EXPECT_EQ(run.errors,
            (std::vector<std::string>{Message("ER", 817, {"G;S1;FEA;r9", run.seen[1]})}));
  EXPECT_EQ(run.results.size(), 4u);
}

TEST(EaSplitVec, ObjectOfAnotherLotNamedByALinkIsReportedAndTheStageGoesOn) {
  auto run = RunInSession([](std::ostream& seen) {
    FillTables();
    Block link = Link("l5", "REL;C_CPX", {"FEA;c1", "FEA;r1"});
    link.fields[3].value = "X;S1;FEA;r9";
    WriteMetafile("LOT001S1.VEC", {Feature("c1", "OBJ;CPX", {}), link});
    seen << "result " << EaSplitVec() << '\n';
    seen << "left out " << EaTheState().omittedObjects << " " << EaTheState().foreignBlocks;
  });
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.seen, (std::vector<std::string>{"result 0", "left out 0 1"}));
  EXPECT_EQ(run.errors, (std::vector<std::string>{Message("ER", 371, {"X;S1;FEA;r9"})}));
}

// Each case writes its VEC file (or not) and may prepare the directory; the stage fails with one
// report.
TEST(EaSplitVec, FailuresAreReportedOnceAndFailTheStage) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::vector<std::string> error;
    bool foreignLnk = false;
  };
  const Case cases[] = {
      {"missing VEC file",
       [] {},
       {Message("ER", 380, {"LOT001S1.VEC", "EDIGEOXX.THF", SesSystemReason(ENOENT)})}},
      {"temporary file already there",
       [] {
         WriteMetafile("LOT001S1.VEC", LotBlocks());
         std::ofstream("LOT001S1.LNK") << "kept";
       },
       {Message("ER", 390, {"LOT001S1.LNK", SesSystemReason(EEXIST)})},
       true},
      {"link whose schema pointer is an object",
       [] {
         WriteMetafile("LOT001S1.VEC", {Link("l1", "OBJ;ROUTE", {"FEA;r1", "FEA;b1"})});
       },
       {Message("ER", 600, {"LOT001S1.VEC", "l1", "LNK"})}},
      {"arc whose schema pointer is a text object",
       [] { WriteMetafile("LOT001S1.VEC", {Primitive(EdiBlockPAR, "a1", "OBJ;TXT")}); },
       {Message("ER", 600, {"LOT001S1.VEC", "a1", "PAR"})}},
  };
  for (const Case& c : cases) {
    auto run = RunInSession([&](std::ostream& seen) {
      FillTables();
      c.prepare();
      seen << EaSplitVec() << '\n';
    });
    ASSERT_TRUE(run.ran) << c.what;
    EXPECT_EQ(run.seen, (std::vector<std::string>{"-9999"})) << c.what;
    EXPECT_EQ(run.errors, c.error) << c.what;
    EXPECT_TRUE(run.results.empty()) << c.what;
    // Temporary files made before the failure go at the end of the run; a file found in place
    // was not the run's own and stays.
    EXPECT_EQ(run.leftFiles.count("LOT001S1.PAR"), 0u) << c.what;
    EXPECT_EQ(run.leftFiles.count("LOT001S1.LNK"), c.foreignLnk ? 1u : 0u) << c.what;
  }
}

// The counts PTC, FTC and ATC say how many items follow them; the items that do follow are the
// ones read, and a count that differs is noted once for its block (a PTC of 2,147,483,647 on a
// three-point arc, a link announcing more members than it has, a feature fewer attributes).
TEST(EaSplitVec, CountsThatDoNotMatchWhatFollowsAreNotedAndTheItemsRead) {
  auto run = RunInSession([](std::ostream& seen) {
    FillTables();
    std::vector<Block> blocks = LotBlocks();
    for (Block& b : blocks) {
      if (b.id == "r1") b.fields[4].value = "1";
      if (b.id == "l6") b.fields[1].value = "7";
    }
    blocks.push_back({EdiBlockPAR,
                      "a3",
                      {{"SCP", 'P', Scd("PGE;ARC")},
                       {"TYP", 'N', "1"},
                       {"PTC", 'N', "2147483647"},
                       {"COR", 'C', "+1.0;+1.0;"},
                       {"COR", 'C', "+2.0;+1.0;"},
                       {"COR", 'C', "+2.0;+2.0;"},
                       {"ATC", 'N', "0"}}});
    if (!WriteMetafile("LOT001S1.VEC", blocks)) seen << "fixture not written\n";
    seen << "result " << EaSplitVec() << '\n';
    seen << ".PAR " << Identifiers("LOT001S1.PAR") << '\n';
    seen << Data("G;S1;FEA;r1") << '\n';
    seen << Relations("G;S1;FEA;r1") << '\n';
  });
  ASSERT_TRUE(run.ran);
  ASSERT_GE(run.seen.size(), 3u);
  EXPECT_EQ(run.seen[0], "result 0");
  EXPECT_EQ(run.seen[1], ".PAR  a1 a2 a3");
  EXPECT_NE(run.seen[2].find("Rue Haute"), std::string::npos) << run.seen[2];
  EXPECT_NE(run.seen[2].find("45.25"), std::string::npos) << run.seen[2];
  EXPECT_EQ(run.errors,
            (std::vector<std::string>{
                Message("NT", 41, {"LOT001S1.VEC", "r1", "FEA", "ATC", "1", "4"}),
                Message("NT", 41, {"LOT001S1.VEC", "l6", "LNK", "FTC", "7", "2"}),
                Message("NT", 41, {"LOT001S1.VEC", "a3", "PAR", "PTC", "2147483647", "3"})}));
}

// The output stage finds a block of a temporary file again by its type and identifier: the last
// of an identifier written twice, never a block of another type with the same identifier, in any
// order; one the file does not hold is "ER" 820.
TEST(EaTemp, BlocksAreFoundByTypeAndIdentifierTheLastOfARepeatedOne) {
  auto run = RunInSession([](std::ostream& seen) {
    EaTheState().vecFiles.push_back({"G;S1", "LOT001S1.VEC", 0});
    auto node = [](const std::string& id, const std::string& c) {
      return Block{
          EdiBlockPNO, id, {{"SCP", 'P', Scd("PNO;NOEUD")}, {"TYP", 'N', "1"}, {"COR", 'C', c}}};
    };
    const int fd = open("LOT001S1.PNO", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    EaTempWriter writer;
    writer.Start(fd, "LOT001S1.PNO");
    for (const Block& b : {node("n1", "+1.;+1.;"), node("n2", "+2.;+2.;"),
                           Block{EdiBlockFEA, "n2", {{"ATV", 'T', "feature"}}},
                           node("n1", "+4.;+4.;"), node("n3", "+3.;+3.;")}) {
      MtflBlock block{};
      bool made = MtflBlockCreate(b.type, &block) == 1 && MtflBlockSetId(b.id.c_str(), &block) == 1;
      for (const Field& f : b.fields) made = made && AddField(f, &block);
      if (!made || writer.Add(&block) != 0) seen << "fixture not written\n";
      MtflBlockDestroy(&block);
    }
    if (fd < 0 || writer.Close() != 0) seen << "fixture not written\n";
    std::string file;
    EaTempHandle temp = 0;
    seen << "file " << EaTempFile("G;S1;PNO;n1", file, temp) << ' ' << file << '\n';
    for (const char* id : {"n3", "n1", "n2", "n1", "n9"}) {
      FedPoint point{};
      int dimension = 0;
      const int read =
          EaTempReadNode(temp, std::string("G;S1;PNO;") + id, kEaSymbolNode, point, dimension);
      seen << id << ' ' << read << ' ' << (read == 0 ? std::to_string(point.x) : "none") << '\n';
    }
    EaTempCloseAll();
  });
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.seen, (std::vector<std::string>{"file 0 LOT001S1.PNO", "n3 0 3", "n1 0 4", "n2 0 2",
                                                "n1 0 4", "n9 -9999 none"}));
  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_NE(run.errors[0].find("PNOn9"), std::string::npos) << run.errors[0];
}

TEST(EaSplitVec, TemporaryNameReplacesEverythingFromTheFirstPoint) {
  EXPECT_EQ(EaTempFileName("LOT001S1.VEC", ".PAR"), "LOT001S1.PAR");
  EXPECT_EQ(EaTempFileName("A.B.VEC", ".ECR"), "A.ECR");
  EXPECT_EQ(EaTempFileName("NOPOINT", ".LNK"), "NOPOINT.LNK");
}

TEST(EaWorkData, AttributesPackFourBytesPerWordAndUnpackWhole) {
  const EaAttributes attributes = {{"G;SD;ATT;NOM", "Rue \xE9troite"}, {"K", ""}};
  std::vector<int> words = EaPackAttributes(attributes);
  // count; 12, 3 words; 12, 3 words; 1, 1 word; 0.
  EXPECT_EQ(words.size(), 1u + 4 + 4 + 2 + 1);
  EXPECT_EQ(words[2], DbTextWord("G;SD"));
  EaAttributes back;
  ASSERT_TRUE(EaUnpackAttributes(words, back));
  EXPECT_EQ(back, attributes);
  words.pop_back();
  EXPECT_FALSE(EaUnpackAttributes(words, back));
}

}  // namespace

}  // namespace easplit_test
}  // namespace
