// Helpers of the EDIGeO to FED tests: a started session in a scratch directory, metafiles written
// block by block through the metafile layer (so that a test can write what no builder would),
// a small lot (THF, GEN, DIC, SCD) with a parameter model that maps part of it, and the lines
// the session wrote to its logs.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "edigeo/edigeo.h"
#include "platform/platform.h"
#include "session/session.h"
#include "tests/edigeo/mtfl_testing.h"

namespace eatest {

namespace fs = std::filesystem;

struct Field {
  const char* name;
  char format;
  std::string value;
  int charset = 0;
};

struct Block {
  int type;
  std::string id;
  std::vector<Field> fields;
};

// Writes the blocks into a new metafile of the working directory, in IRV.
inline void WriteMetafile(const std::string& name, const std::vector<Block>& blocks) {
  MtflHandle rank = MtflCreate(name.c_str());
  ASSERT_NE(rank, 0u);
  ASSERT_EQ(MtflSetCharset(rank, EdiCharsetIrv), 1);
  ASSERT_EQ(MtflOpen(rank, MtflModeWrite), 1);
  for (const Block& b : blocks) {
    MtflBlock block{};
    ASSERT_EQ(MtflBlockCreate(b.type, &block), 1);
    ASSERT_EQ(MtflBlockSetId(b.id.c_str(), &block), 1);
    for (const Field& f : b.fields) {
      MtflField field = mtfltest::MakeField(f.name, 'S', f.format, f.value, f.charset);
      ASSERT_EQ(MtflBlockAddField(&field, &block), 1) << b.id << " " << f.name;
    }
    ASSERT_EQ(MtflWriteBlock(rank, &block), 1) << b.id;
    MtflBlockDestroy(&block);
  }
  ASSERT_EQ(MtflClose(rank), 1);
  MtflDestroy(rank);
}

inline std::string Dic(const std::string& type, const std::string& id) {
  return "LOT_001;DIC_01;" + type + ";" + id;
}
inline std::string Scd(const std::string& type, const std::string& id) {
  return "LOT_001;SCD_01;" + type + ";" + id;
}

// The GTL block of lot LOT001 with the subsets GN, GO, QA, DC, SC and the VEC subsets given.
inline Block Gtl(const std::vector<std::string>& vecNames = {"T1"}) {
  Block gtl{EdiBlockGTL,
            "LOT_001",
            {{"LON", 'A', "LOT001"},
             {"INF", 'T', ""},
             {"GNN", 'A', "GN"},
             {"GNI", 'A', "GEN_01"},
             {"GON", 'A', "GO"},
             {"GOI", 'A', "GEO_01"},
             {"QAN", 'A', "QA"},
             {"QAI", 'A', "QAL_01"},
             {"DIN", 'A', "DC"},
             {"DII", 'A', "DIC_01"},
             {"SCN", 'A', "SC"},
             {"SCI", 'A', "SCD_01"},
             {"GDC", 'N', std::to_string(vecNames.size())}}};
  for (const std::string& name : vecNames) {
    gtl.fields.push_back({"GDN", 'A', name});
    gtl.fields.push_back({"GDI", 'A', "VEC_" + name});
  }
  return gtl;
}

inline Block Gts(const std::string& date = "20001231") {
  return {EdiBlockGTS, "EDIGEO_E1", {{"TDA", 'D', date}}};
}

inline Block Did(const std::string& id, const std::string& code) {
  return {EdiBlockDID, id, {{"LAB", 'A', code}, {"DEF", 'T', "d"}, {"ORI", 'T', ""}}};
}

inline Block Dia(const std::string& id, const std::string& code, const std::string& format,
                 const std::vector<Field>& values = {}) {
  Block b{EdiBlockDIA,
          id,
          {{"LAB", 'A', code},
           {"DEF", 'T', "d"},
           {"ORI", 'T', ""},
           {"CAT", 'A', "G"},
           {"TYP", 'A', format},
           {"UNI", 'T', "m"},
           {"AVC", 'N', std::to_string(values.size() / 2)}}};
  b.fields.insert(b.fields.end(), values.begin(), values.end());
  return b;
}

inline Block Dir(const std::string& id, const std::string& code) {
  return {EdiBlockDIR,
          id,
          {{"LAB", 'A', code}, {"DEF", 'T', "d"}, {"ORI", 'T', ""}, {"CAT", 'A', "S"}}};
}

inline Block Obj(const std::string& id, const std::string& did, const std::string& kind) {
  return {EdiBlockOBJ, id, {{"DIP", 'P', Dic("DID", did)}, {"KND", 'A', kind}}};
}

inline Block Pge(const std::string& id, const std::string& kind) {
  return {EdiBlockPGE, id, {{"KND", 'A', kind}}};
}

inline Block Att(const std::string& id, const std::string& dia) {
  return {EdiBlockATT, id, {{"DIP", 'P', Dic("DIA", dia)}, {"CAN", 'N', "10"}}};
}

// Members as (SCD reference, occurrence number).
using Members = std::vector<std::pair<std::string, std::string>>;

inline void AddMembers(const Members& members, Block& b) {
  b.fields.push_back({"SCC", 'N', std::to_string(members.size())});
  for (const auto& [reference, number] : members) {
    b.fields.push_back({"SCP", 'P', reference});
    b.fields.push_back({"OCC", 'N', number});
  }
}

inline Block Ass(const std::string& id, const std::string& dir, const Members& members) {
  Block b{EdiBlockASS, id, {{"DIP", 'P', Dic("DIR", dir)}, {"CA1", 'N', "0"}, {"CA2", 'N', "0"}}};
  AddMembers(members, b);
  return b;
}

inline Block Rel(const std::string& id, const std::string& kind, const Members& members) {
  Block b{EdiBlockREL, id, {{"KND", 'A', kind}, {"CA1", 'N', "0"}, {"CA2", 'N', "0"}}};
  AddMembers(members, b);
  return b;
}

// The lot's description files: parcels (mapped, with a pre-coded nature whose label is in
// 646-FRANCE), text placements tied to parcels by "IWW", and a neighbour relation.
inline void WriteThf(const std::vector<Block>& extra = {}) {
  std::vector<Block> blocks = {Gts(), Gtl()};
  blocks.insert(blocks.end(), extra.begin(), extra.end());
  WriteMetafile("EDIGEOE1.THF", blocks);
}

inline void WriteGen() {
  WriteMetafile("LOT001GN.GEN", {{EdiBlockGSE, "VEC_T1", {{"INF", 'T', ""}, {"STR", 'N', "2"}}}});
}

inline void WriteDic() {
  WriteMetafile("LOT001DC.DIC", {Did("ID_N_OBJ_PARCELLE", "I_1_1_0"),
                                 Did("ID_N_OBJ_TEXTE", "Z_1_2_2"), Did("ID_N_OBJ_AUTRE", "X_9_9_9"),
                                 Dia("ID_N_ATT_NATURE", "NAT", "A",
                                     {{"AVL", 'A', "01"},
                                      {"AVD", 'T', "Pr{", EdiCharset646France},
                                      {"AVL", 'A', "02"},
                                      {"AVD", 'T', "Bois"}}),
                                 Dia("ID_N_ATT_ATR", "ATR", "A"), Dia("ID_N_ATT_DI3", "DI3", "R"),
                                 Dia("ID_N_ATT_DI4", "DI4", "R"), Dir("ID_N_REL_IWW", "IWW"),
                                 Dir("ID_N_REL_VOISIN", "VOI")});
}

// The SCD, with the parcel's kind and the neighbour relation's second member as given.
inline void WriteScd(const std::string& parcelKind = "ARE",
                     const std::string& secondNeighbour = "PARCELLE") {
  WriteMetafile(
      "LOT001SC.SCD",
      {Obj("PARCELLE", "ID_N_OBJ_PARCELLE", parcelKind), Obj("TEXTE", "ID_N_OBJ_TEXTE", "PCT"),
       Obj("AUTRE", "ID_N_OBJ_AUTRE", "PCT"), Pge("ID_S_PRI_NOD", "NOD"),
       Pge("ID_S_PRI_ARC", "ARC"), Pge("ID_S_PRI_FAC", "FAC"), Att("NATURE", "ID_N_ATT_NATURE"),
       Att("ATR_S", "ID_N_ATT_ATR"), Att("DI3_S", "ID_N_ATT_DI3"), Att("DI4_S", "ID_N_ATT_DI4"),
       Ass("VOISIN", "ID_N_REL_VOISIN",
           {{Scd("OBJ", "PARCELLE"), "1"}, {Scd("OBJ", secondNeighbour), "2"}}),
       Ass("TEXTE_PARCELLE", "ID_N_REL_IWW",
           {{Scd("OBJ", "PARCELLE"), "1"}, {Scd("OBJ", "TEXTE"), "1"}}),
       Rel("ID_S_RCO_FAC_GCHE", "LPO",
           {{Scd("PGE", "ID_S_PRI_ARC"), "0"}, {Scd("PGE", "ID_S_PRI_FAC"), "0"}}),
       Rel("ID_S_RCO_PARCELLE", "IDB",
           {{Scd("OBJ", "PARCELLE"), "1"}, {Scd("PGE", "ID_S_PRI_FAC"), "0"}}),
       Rel("ID_S_RCO_TEXTE", "IDB",
           {{Scd("OBJ", "TEXTE"), "1"}, {Scd("PGE", "ID_S_PRI_NOD"), "0"}}),
       Rel("ID_S_RCO_AUTRE", "IDB",
           {{Scd("OBJ", "AUTRE"), "1"}, {Scd("PGE", "ID_S_PRI_NOD"), "0"}})});
}

inline void WriteLot() {
  WriteThf();
  WriteGen();
  WriteDic();
  WriteScd();
}

// The model that maps the parcel, its nature and the neighbour relation.
inline void FillModel() {
  ParModel& m = ParTheModel();
  m = ParModel{};
  m.objets.push_back({"PARCELLE", "I_1_1_0", "", "ARE", {"NATURE"}, {}, 0});
  m.objets.push_back({"AUTRE", "X_9_9_9", "", "PCT", {}, {}, 0});
  ParAttri nature;
  nature.name = "NATURE";
  nature.ident = "NAT";
  nature.format = "A";
  m.attris.push_back(nature);
  ParRelse voisin;
  voisin.name = "VOISIN";
  voisin.ident = "VOI";
  voisin.members = {{"PARCELLE", "1"}, {"PARCELLE", "2"}};
  m.relses.push_back(voisin);
  ParEquivCo co;
  co.compoCode = "PARC";
  co.objetName = "PARCELLE";
  co.objet = &m.objets.front();
  co.kind = "OBJ";
  ParEquivCoAttr c;
  c.dataName = "NAT";
  c.attrName = "NATURE";
  c.attribute = &m.attris.front();
  co.attrs.push_back(c);
  m.equivCos.push_back(co);
  ParEquivRr rr;
  rr.relaName = "VOIS";
  rr.erelName = "VOISIN";
  rr.relse = &m.relses.front();
  m.equivRrs.push_back(rr);
}

// A started session (direction AE: no work base) for exchange E1, lot LOT001, in a scratch
// directory of its own.
class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("ea_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    std::ofstream("m.par") << "\n";
    std::ofstream("base.ASC") << "*****\n";
    setenv("TAVO_ADM", NORVA_SOURCE_DIR "/adm", 1);
    static const char* args[] = {"nvt_edigeo", "-s", "AE",     "-p", "m",   "-e",
                                 "E1",         "-l", "LOT001", "-a", "base"};
    ASSERT_EQ(SesStart(11, const_cast<char**>(args), "V1"), 0);
    errorStart_ = Lines("E1_echange.err").size();
    resultStart_ = Lines("E1_echange.res").size();
    ParTheModel() = ParModel{};
  }
  void TearDown() override {
    SesEnd(0);
    ParTheModel() = ParModel{};
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir_);
  }

  static std::vector<std::string> Lines(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Lines written to a log since the start report.
  std::vector<std::string> Errors() { return Since("E1_echange.err", errorStart_); }
  std::vector<std::string> Results() { return Since("E1_echange.res", resultStart_); }
  std::vector<std::string> Since(const char* log, std::size_t start) {
    auto lines = Lines(log);
    return {lines.begin() + static_cast<long>(std::min(start, lines.size())), lines.end()};
  }
  static std::string Message(const char* className, int number,
                             const std::vector<std::string>& p = {}) {
    int set = SesMessageClassNumber(className);
    return p.empty() ? MsgGetText(SesCatalogue(), set, number, " ")
                     : MsgFormatText(SesCatalogue(), set, number, " ", {}, {}, {}, p);
  }

  fs::path dir_;
  std::size_t errorStart_ = 0;
  std::size_t resultStart_ = 0;
};

}  // namespace eatest
