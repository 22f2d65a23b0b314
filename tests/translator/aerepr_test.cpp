// Representations of an object record: attribute values by format, plain values, coordinate
// values and text labels through the EQUIV_CO correspondences, label anchors and text objects.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ae_logged.h"
#include "edigeo/edigeo.h"
#include "tests/edigeo/mtfl_testing.h"
#include "translator/aerepr.h"
#include "translator/aestate.h"

namespace {
namespace aerepr_test {

namespace {

// A session, an open exchange with lot LOT001 and its VEC subset "0S", a feature element being
// built, and a parameter model whose one EQUIV_CO item the test fills.
class AeRepr : public AeLogged {
 protected:
  // The line that names a refused value: its file, line and key, here those of a bare record.
  static std::string Refused(const std::string& value, const std::string& attribute) {
    return Line("AE", 726, {SesArgs().fedBase + ".ASC", "0", "0", value, attribute});
  }

  void SetUp() override {
    AeLogged::SetUp();
    const int irv = EdiCharsetByName("IRV");
    ASSERT_EQ(EdiCreateExchange("E1", "SUPPORT_E1", irv, &exchange_), 1);
    ASSERT_EQ(EdiCreateLot("LOT001", "LOT001", 2, 2, &lot_), 1);
    ASSERT_EQ(EdiCreateVecSubset("0S", "SeSPA_1", "LOT001", irv, 3, 2, 2, &vec_), 1);
    ASSERT_EQ(EdiCreateElement("Objet_7", EdiElementFEA, &element_), 1);
    ParGeneral& general = ParTheModel().general;
    general.xyFactor = 100;
    general.mout = 0.5f;
    general.tcars.push_back({3, {250, 200, 50}, "ARIAL"});
    general.tcars.push_back({5, {100, 100, 100}, "COURIER"});
  }
  void TearDown() override {
    EdiFreeElement(&element_);
    if (!vecInserted_) EdiFreeVecSubset(&vec_);
    EdiFreeLot(&lot_);
    mtfltest::CaptureErrors([&] { EdiCloseExchange(&exchange_); });
    ParTheModel() = ParModel{};
    AeLogged::TearDown();
  }

  // A correspondence of data item `data` (of kind `dataKind`) to attribute `attr`.
  ParEquivCoAttr& Correspond(const char* data, const char* dataKind, const char* attr,
                             const char* format, const char* sourceKind = "TAG") {
    donnees_.push_back({data, dataKind, "_*_", "1", "5"});
    ParAttri a;
    a.name = attr;
    a.ident = attr;
    a.format = format;
    a.width = "10";
    a.tcar = "3";
    attris_.push_back(a);
    ParEquivCoAttr c;
    c.dataName = data;
    c.attrName = attr;
    c.data = &donnees_.back();
    c.attribute = &attris_.back();
    c.sourceKind = sourceKind;
    c.composed = "_*_";
    equiv_.attrs.push_back(c);
    return equiv_.attrs.back();
  }

  // The record of an ED line object with the representations.
  FedRecord& Record(std::vector<FedRepr> reprs, int kind = kFedLineObject) {
    reprs_ = std::move(reprs);
    record_.reprs = reprs_;
    kind_ = kind;
    return record_;
  }

  std::vector<EdiAttributeValue> Values() {
    std::vector<EdiAttributeValue> values;
    for (uint32_t rank = 1; rank <= static_cast<uint32_t>(element_.attributes.count); ++rank) {
      EdiAttributeValue v{};
      PileGet(&element_.attributes, rank, &v);
      values.push_back(v);
    }
    return values;
  }

  int Graphic(int i = 1) { return AeGraphicValue(record_, kind_, i, equiv_, &element_); }
  int Label(const char* componentKind = "EDL", int i = 1) {
    return AeTextLabel(record_, kind_, i, componentKind, equiv_, labels_, &element_);
  }
  int Add(char format, const char* text) {
    return AeAddAttributeValue(format, text, "ATT_1", &element_);
  }

  EdiExchange exchange_{};
  EdiLot lot_{};
  EdiVecSubset vec_{};
  bool vecInserted_ = false;
  EdiElement element_{};
  std::list<ParDonnee> donnees_;
  std::list<ParAttri> attris_;
  ParEquivCo equiv_;
  std::vector<FedRepr> reprs_;
  FedRecord record_;
  int kind_ = kFedLineObject;
  std::vector<AeTextLabelEntry> labels_;
};

FedRepr Repr(const char* type, const char* label, const char* text, int nbc = 3) {
  FedRepr r;
  r.typeName = type;
  r.label = label;
  r.text = text;
  r.nbc = nbc;
  return r;
}

TEST_F(AeRepr, ValueTextBecomesTheValueOfItsFormat) {
  struct Case {
    char format;
    const char* text;
    std::function<void(const EdiAttributeValue&)> check;
  };
  const Case cases[] = {
      {'E', "1.25E+02",
       [](const EdiAttributeValue& v) {
         EXPECT_EQ(v.real, 125.0);
         EXPECT_EQ(v.decimals, 2);
         EXPECT_EQ(v.exponentDigits, 3);
       }},
      {'E', "-2.5e-1",
       [](const EdiAttributeValue& v) {
         EXPECT_EQ(v.real, -0.25);
         EXPECT_EQ(v.decimals, 1);
         EXPECT_EQ(v.exponentDigits, 2);
       }},
      {'R', "12.50",
       [](const EdiAttributeValue& v) {
         EXPECT_EQ(v.real, 12.5);
         EXPECT_EQ(v.decimals, 2);
       }},
      {'R', "12",
       [](const EdiAttributeValue& v) {
         EXPECT_EQ(v.real, 12.0);
         EXPECT_EQ(v.decimals, 0);
       }},
      {'I', "-42", [](const EdiAttributeValue& v) { EXPECT_EQ(v.integer, -42); }},
      {'N', "+4000000000", [](const EdiAttributeValue& v) { EXPECT_EQ(v.natural, 4000000000u); }},
      {'A', "AB12", [](const EdiAttributeValue& v) { EXPECT_STREQ(v.text, "AB12"); }},
      {'T', "Rue des Lilas",
       [](const EdiAttributeValue& v) {
         EXPECT_STREQ(v.text, "Rue des Lilas");
         EXPECT_EQ(v.charset, EdiCharsetByName("IRV"));
       }},
      {'P', "ELOT001:SeSD:ATT:HAUTEUR",
       [](const EdiAttributeValue& v) {
         EXPECT_STREQ(v.reference.lot, "LOT001");
         EXPECT_STREQ(v.reference.subset, "SeSD");
         EXPECT_EQ(v.reference.type, EdiBlockATT);
         EXPECT_STREQ(v.reference.block, "HAUTEUR");
       }},
  };
  std::string p;
  ASSERT_EQ(EdiFormatP("LOT001", "SeSD", EdiBlockATT, "HAUTEUR", p), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.format == 'P' ? p : c.text;
    ASSERT_EQ(Add(c.format, text.c_str()), 0);
    const EdiAttributeValue v = Values().back();
    EXPECT_EQ(v.format, c.format);
    EXPECT_STREQ(v.att.block, "ATT_1");
    EXPECT_STREQ(v.att.lot, "LOT001");
    EXPECT_STREQ(v.att.subset, "SeSD");
    c.check(v);
  }
  EXPECT_TRUE(Logged().empty());
}

TEST_F(AeRepr, UnreadableValueTextIsRefused) {
  struct Case {
    char format;
    const char* text;
    int message;
  };
  const Case cases[] = {
      {'E', "125", 622},  {'E', "e5", 622},          {'R', "12,5", 622}, {'R', "", 622},
      {'I', "12.5", 622}, {'I', "99999999999", 622}, {'N', "-3", 622},   {'P', "not a ref", 622},
      {'X', "1", 623},    {'?', "1", 623},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.format) + " " + c.text);
    ASSERT_EQ(Add(c.format, c.text), -1);
  }
  EXPECT_TRUE(Values().empty());
  std::vector<std::string> lines = Logged();
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i], Line("AE", cases[i].message)) << i;
}

TEST_F(AeRepr, ValueTheBuilderRefusesIsReported) {
  int result = 0;
  std::string errors =
      mtfltest::CaptureErrors([&] { result = AeAddAttributeValue('A', "x", "bad id", &element_); });
  EXPECT_EQ(result, -1);
  EXPECT_NE(errors.find("XXX_EDI"), std::string::npos);
  EXPECT_EQ(Logged(), std::vector<std::string>({Line("AE", 621)}));
}

TEST(AeDigits, DecimalsAndExponentCharactersOfAValueText) {
  struct Case {
    const char* text;
    int decimals, exponent;
  };
  const Case cases[] = {{"12.50", 2, 0},      {"12", 0, 0},  {"1.25E+02", 2, 3}, {"3.e7", 0, 1},
                        {"-0.125e-10", 3, 3}, {"4E2", 0, 1}, {"1.5e2E3", 1, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(AeDecimalDigits(c.text), c.decimals) << c.text;
    EXPECT_EQ(AeExponentDigits(c.text), c.exponent) << c.text;
  }
}

TEST(AeFormatLetter, KnownLetterBlankOrQuestionMark) {
  for (const char* f : {"A", "C", "D", "E", "I", "N", "P", "R", "T"}) {
    ParAttri a;
    a.format = f;
    EXPECT_EQ(AeFormatLetter(a), f[0]);
  }
  ParAttri a;
  a.format = " ";
  EXPECT_EQ(AeFormatLetter(a), ' ');
  a.format = "Z";
  EXPECT_EQ(AeFormatLetter(a), '?');
  a.format = "";
  EXPECT_EQ(AeFormatLetter(a), '?');
}

TEST_F(AeRepr, PlainValueGoesToTheDataItemsAttribute) {
  Correspond("HAUT", "GRP", "HAUTEUR", "R");
  Record({Repr("TL", "AUTRE", "9"), Repr("TL", "HAUT", "12.50", 5)});
  EXPECT_EQ(Graphic(1), 0);
  EXPECT_TRUE(Values().empty());
  EXPECT_EQ(Graphic(2), 0);
  std::vector<EdiAttributeValue> values = Values();
  ASSERT_EQ(values.size(), 1u);
  EXPECT_STREQ(values[0].att.block, "HAUTEUR");
  EXPECT_EQ(values[0].format, 'R');
  EXPECT_EQ(values[0].real, 12.5);
  EXPECT_EQ(values[0].decimals, 2);
  EXPECT_TRUE(Logged().empty());
}

TEST_F(AeRepr, PlainValueRefusals) {
  Correspond("HAUT", "GRL", "HAUTEUR", "I");
  Record(
      {Repr("TL", "HAUT", "12"), Repr("DS", "HAUT", "12345678901", 11), Repr("SS", "HAUT", "1.5")});
  EXPECT_EQ(Graphic(1), -1);
  EXPECT_EQ(Graphic(2), -1);
  EXPECT_EQ(Graphic(3), -1);
  EXPECT_TRUE(Values().empty());
  EXPECT_EQ(Logged(), std::vector<std::string>(
                          {Line("AE", 499, {"HAUTEUR"}),
                           Line("AE", 620, {"base.ASC", "0", "12345678901", "11", "HAUTEUR", "10"}),
                           Line("AE", 622), Refused("1.5", "HAUTEUR")}));
}

TEST_F(AeRepr, PrecodedValueIsAddedAsItsCode) {
  ParEquivCoAttr& c = Correspond("NAT", "GRP", "NATURE", "A");
  c.attribute->codes = {"01", "02", "LONGCODE123"};
  c.attribute->labels = {"Bois", "Eau", "Long"};
  Record({Repr("TL", "NAT", "Eau"), Repr("TL", "NAT", "Sable"), Repr("TL", "NAT", "Long")});
  EXPECT_EQ(Graphic(1), 0);
  EXPECT_EQ(Graphic(2), -1);
  EXPECT_EQ(Graphic(3), -1);
  c.composed = "C";
  Record({Repr("TL", "NAT", "01"), Repr("TL", "NAT", "Bois")});
  EXPECT_EQ(Graphic(1), 0);
  EXPECT_EQ(Graphic(2), -1);
  std::vector<EdiAttributeValue> values = Values();
  ASSERT_EQ(values.size(), 2u);
  EXPECT_STREQ(values[0].text, "02");
  EXPECT_EQ(values[0].format, 'A');
  EXPECT_STREQ(values[1].text, "01");
  EXPECT_EQ(Logged(), std::vector<std::string>(
                          {Line("AE", 625), Refused("Sable", "NATURE"),
                           Line("AE", 620, {"base.ASC", "0", "LONGCODE123", "11", "NATURE", "10"}),
                           Refused("Long", "NATURE"), Line("AE", 625), Refused("Bois", "NATURE")}));
}

TEST_F(AeRepr, LabelTakesItsSizesFromTheCharacterSize) {
  Correspond("NOM", "GRP", "NOM_VOIE", "T");
  FedRepr r = Repr("TL", "NOM", "Rue");
  r.x = 150;
  r.y = -250;
  r.z = 10;
  r.orientation = 900;
  r.rc = 3;
  Record({r});
  ASSERT_EQ(Label(), 0);
  ASSERT_EQ(labels_.size(), 1u);
  const AeTextLabelEntry& l = labels_[0];
  EXPECT_EQ(l.attribute, "NOM_VOIE");
  EXPECT_EQ(l.font, "ARIAL");
  EXPECT_FLOAT_EQ(l.angle, 900);
  EXPECT_FLOAT_EQ(l.height, 5);
  EXPECT_FLOAT_EQ(l.widthFactor, 0.8f);
  EXPECT_FLOAT_EQ(l.spacing, 1);
  EXPECT_DOUBLE_EQ(l.x, 1.5);
  EXPECT_DOUBLE_EQ(l.y, -2.5);
  EXPECT_DOUBLE_EQ(l.z, 0.1);
  EXPECT_TRUE(Values().empty());
  EXPECT_TRUE(Logged().empty());
}

TEST_F(AeRepr, LabelSizeZeroTakesTheDataItemsDefault) {
  Correspond("NOM", "GRL", "NOM_VOIE", "T").data->tcar = "5";
  FedRepr r = Repr("DS", "NOM", "Rue");
  r.rc = 0;
  FedRepr unknown = r;
  unknown.rc = 7;
  Record({r, unknown});
  ASSERT_EQ(Label("EDL", 1), 0);
  ASSERT_EQ(labels_.size(), 1u);
  EXPECT_EQ(labels_[0].font, "COURIER");
  EXPECT_EQ(Label("EDL", 2), -1);
  EXPECT_EQ(labels_.size(), 1u);
  EXPECT_EQ(Logged(), std::vector<std::string>({Line("AE", 607, {"NOM_VOIE"})}));
}

TEST_F(AeRepr, SymbolLabelIsAnchoredAtTheSymbol) {
  Correspond("ETIQ", "GRC", "ETIQUETTE", "A");
  FedRepr r = Repr("CT", "ETIQ", "X");
  r.rc = 3;
  Record({r}, kFedSymbol);
  record_.x = 300;
  record_.y = 400;
  ASSERT_EQ(Label("SYM"), 0);
  ASSERT_EQ(labels_.size(), 1u);
  EXPECT_DOUBLE_EQ(labels_[0].x, 3);
  EXPECT_DOUBLE_EQ(labels_[0].y, 4);
  EXPECT_DOUBLE_EQ(labels_[0].z, 0);
  Record({r}, kFedSymbol3D);
  record_.z = 500;
  ASSERT_EQ(Label("SYM"), 0);
  ASSERT_EQ(labels_.size(), 2u);
  EXPECT_DOUBLE_EQ(labels_[1].z, 5);
}

TEST_F(AeRepr, SurfaceLabelWithoutPositionIsAnchoredAtTheOutlinesMean) {
  ParEquivCoAttr& c = Correspond("NUM", "NGR", "NUMERO", "A");
  c.attribute->tcar = "5";
  const std::vector<FedPoint> points = {
      {0, 0, 0}, {400, 0, 0}, {400, 200, 0}, {0, 200, 0}, {0, 0, 0}};
  const std::vector<FedSection> sections = {{1, 5, 510, 0}};
  Record({Repr("NG", "NUM", "12")});
  record_.points = points;
  record_.sections = sections;
  ASSERT_EQ(Label("EDS"), 0);
  ASSERT_EQ(labels_.size(), 1u);
  EXPECT_DOUBLE_EQ(labels_[0].x, 2);
  EXPECT_DOUBLE_EQ(labels_[0].y, 1);
  EXPECT_DOUBLE_EQ(labels_[0].z, 0);
  EXPECT_FLOAT_EQ(labels_[0].angle, 0);
  EXPECT_EQ(labels_[0].font, "COURIER");
}

TEST_F(AeRepr, CoordinateValuesGoUnscaledToTheirThreeAttributes) {
  ParEquivCoAttr& c = Correspond("POS", "GRP", "POSITION", "A", "TAS");
  ParAttri xs, ys, zs;
  xs.name = "X_POS";
  ys.name = "Y_POS";
  zs.name = "Z_POS";
  c.sources[0] = &xs;
  c.sources[1] = &ys;
  c.sources[2] = &zs;
  FedRepr r = Repr("TL", "POS", "P");
  r.x = 1234;
  r.y = -5;
  r.z = 7;
  Record({r});
  ASSERT_EQ(Label(), 0);
  EXPECT_TRUE(labels_.empty());
  std::vector<EdiAttributeValue> values = Values();
  ASSERT_EQ(values.size(), 3u);
  EXPECT_STREQ(values[0].att.block, "X_POS");
  EXPECT_EQ(values[0].real, 1234);
  EXPECT_STREQ(values[1].att.block, "Y_POS");
  EXPECT_EQ(values[1].real, -5);
  EXPECT_STREQ(values[2].att.block, "Z_POS");
  EXPECT_EQ(values[2].real, 7);
  EXPECT_EQ(c.data->mark, 1);
  EXPECT_EQ(c.attribute->mark, 1);
  c.sources[2] = nullptr;
  ASSERT_EQ(Label(), 0);
  EXPECT_EQ(Values().size(), 3u);
  EXPECT_EQ(c.data->mark, 2);
}

TEST_F(AeRepr, AnchorOfALabelWithoutPositionByComponentKind) {
  const std::vector<FedPoint> points = {{10, 20, 0}, {30, 40, 0}};
  const std::vector<FedSection> sections = {{1, 2, 510, 0}};
  Record({});
  record_.points = points;
  record_.sections = sections;
  EdiPoint at{9, 9, 9};
  ASSERT_EQ(AeLabelPosition(record_, kFedLineObject, "EDL", at), 0);
  EXPECT_EQ(at.x, 10);
  EXPECT_EQ(at.y, 20);
  ASSERT_EQ(AeLabelPosition(record_, kFedLineObject, "ENL", at), 0);
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 0);
  EXPECT_EQ(AeLabelPosition(record_, kFedLineObject, "XYZ", at), -1);
  record_.x = 70;
  record_.y = 80;
  ASSERT_EQ(AeLabelPosition(record_, kFedSymbol, "SYM", at), 0);
  EXPECT_EQ(at.x, 70);
  EXPECT_EQ(at.y, 80);
  EXPECT_EQ(Logged(), std::vector<std::string>({Line("AE", 632)}));
}

// Sections that meet where the next begins, and a closing point back at the first section's
// start, are counted once.
TEST_F(AeRepr, SurfaceAnchorCountsJoinedPointsOnce) {
  const std::vector<FedPoint> points = {{0, 0, 0},   {60, 0, 0}, {60, 0, 0},
                                        {60, 30, 0}, {0, 30, 0}, {0, 0, 0}};
  const std::vector<FedSection> sections = {{1, 2, 510, 0}, {2, 4, 510, 0}};
  Record({});
  record_.points = points;
  record_.sections = sections;
  EdiPoint at{0, 0, 0};
  ASSERT_EQ(AeLabelPosition(record_, kFedLineObject, "EDS", at), 0);
  EXPECT_DOUBLE_EQ(at.x, 30);
  EXPECT_DOUBLE_EQ(at.y, 15);
  EXPECT_EQ(at.z, 0);
}

TEST_F(AeRepr, SurfaceAnchorRefusals) {
  EdiPoint at{};
  Record({});
  EXPECT_EQ(AeLabelPosition(record_, kFedLineObject, "EDS", at), -1);
  const std::vector<FedPoint> one = {{0, 0, 0}};
  const std::vector<FedSection> single = {{1, 1, 510, 0}};
  record_.points = one;
  record_.sections = single;
  EXPECT_EQ(AeLabelPosition(record_, kFedLineObject, "EDS", at), -1);
  const std::vector<FedPoint> three = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  const std::vector<FedSection> shortOne = {{1, 1, 510, 0}, {2, 2, 510, 0}};
  record_.points = three;
  record_.sections = shortOne;
  EXPECT_EQ(AeLabelPosition(record_, kFedLineObject, "EDS", at), -1);
  const std::vector<FedSection> tooMany = {{1, 5, 510, 0}};
  record_.sections = tooMany;
  EXPECT_EQ(AeLabelPosition(record_, kFedLineObject, "EDS", at), -1);
  EXPECT_EQ(Logged(), std::vector<std::string>(
                          {Line("AE", 628), Line("AE", 627), Line("AE", 630), Line("AE", 471)}));
}

TEST(AeMeanPoint, MeanTakenFromTheFirstPoint) {
  const std::vector<FedPoint> points = {{2000000000, -2000000000, 5}, {2000000010, -1999999990, 6}};
  EdiPoint mean{0, 0, 42};
  ASSERT_EQ(AeMeanPoint(points, mean), 0);
  EXPECT_EQ(mean.x, 2000000005.0);
  EXPECT_EQ(mean.y, -1999999995.0);
  EXPECT_EQ(mean.z, 42);
  EXPECT_EQ(AeMeanPoint({}, mean), -1);
}

TEST_F(AeRepr, TextObjectIsANodeAFeatureAndTwoLinks) {
  ParEquivCoAttr& c = Correspond("NOM", "GRP", "NOM_VOIE", "T");
  AeTextLabelEntry label;
  label.attribute = "NOM_VOIE";
  label.angle = 900;
  label.font = "ARIAL";
  label.height = 5;
  label.widthFactor = 0.8f;
  label.spacing = 1;
  label.x = 1.5;
  label.y = -2.5;
  label.z = 0.25;
  ASSERT_EQ(AeTextObject(label, "7", equiv_, &vec_), 0);
  EXPECT_EQ(c.data->mark, 1);
  EXPECT_EQ(c.attribute->mark, 1);
  ASSERT_EQ(EdiInsertVecSubset(&vec_, &lot_), 1);
  vecInserted_ = true;
  EXPECT_TRUE(Logged().empty());

  bool ok = false;
  std::vector<mtfltest::BlockCopy> blocks = mtfltest::ReadAllBlocks("LOT0010S.VEC", &ok);
  ASSERT_TRUE(ok);
  std::vector<std::string> ids;
  for (const auto& b : blocks) ids.push_back(b.id);
  EXPECT_EQ(ids, std::vector<std::string>(
                     {"Noeud_Attribut_NOM_VOIE_Objet_7", "Attribut_NOM_VOIE_Objet_7",
                      "Compo_IDB_Attribut_NOM_VOIE_Objet_7", "Rel_IWW_Attribut_NOM_VOIE_Objet_7"}));
  auto values = [&](std::size_t block, const char* name) {
    std::vector<std::string> found;
    for (const auto& f : blocks[block].fields)
      if (f.name == name) found.push_back(f.value);
    return found;
  };
  EXPECT_EQ(values(0, "SCP"), std::vector<std::string>({"LOT001;SeSD;PGE;ID_S_PRI_NOD"}));
  EXPECT_EQ(values(0, "TYP"), std::vector<std::string>({"2"}));
  EXPECT_EQ(values(1, "SCP"), std::vector<std::string>({"LOT001;SeSD;OBJ;ID_S_OBJ_Z_1_2_2"}));
  EXPECT_EQ(values(1, "ATP"), std::vector<std::string>(
                                  {"LOT001;SeSD;ATT;ID_S_ATT_FON", "LOT001;SeSD;ATT;ID_S_ATT_HEI",
                                   "LOT001;SeSD;ATT;ID_S_ATT_TYU", "LOT001;SeSD;ATT;ID_S_ATT_CEF",
                                   "LOT001;SeSD;ATT;ID_S_ATT_CSP", "LOT001;SeSD;ATT;ID_S_ATT_DI1",
                                   "LOT001;SeSD;ATT;ID_S_ATT_DI2", "LOT001;SeSD;ATT;ID_S_ATT_DI3",
                                   "LOT001;SeSD;ATT;ID_S_ATT_DI4", "LOT001;SeSD;ATT;ID_S_ATT_TPA",
                                   "LOT001;SeSD;ATT;ID_S_ATT_HTA", "LOT001;SeSD;ATT;ID_S_ATT_VTA",
                                   "LOT001;SeSD;ATT;ID_S_ATT_ATR"}));
  EXPECT_EQ(values(1, "ATV"),
            std::vector<std::string>({"ARIAL", "+5.000000", "1", "+0.800000", "+1.000000",
                                      "-1.000000", "+0.000000", "+0.000000", "+1.000000", "1", "1",
                                      "1", "LOT001;SeSD;ATT;NOM_VOIE"}));
  EXPECT_EQ(values(2, "SCP"), std::vector<std::string>({"LOT001;SeSD;REL;ID_S_RCO_Z_1_2_2"}));
  EXPECT_EQ(values(2, "FTP"),
            std::vector<std::string>({"LOT001;SeSPA_1;FEA;Attribut_NOM_VOIE_Objet_7",
                                      "LOT001;SeSPA_1;PNO;Noeud_Attribut_NOM_VOIE_Objet_7"}));
  EXPECT_EQ(values(3, "SCP"), std::vector<std::string>({"LOT001;SeSD;ASS;IS_S_REL_IWW"}));
  EXPECT_EQ(values(3, "FTP"),
            std::vector<std::string>(
                {"LOT001;SeSPA_1;FEA;Attribut_NOM_VOIE_Objet_7", "LOT001;SeSPA_1;FEA;Objet_7"}));
}

TEST_F(AeRepr, TextObjectRefusedByTheBuilderIsReported) {
  AeTextLabelEntry label;
  label.attribute = "BAD NAME";
  label.font = "ARIAL";
  int result = 0;
  mtfltest::CaptureErrors([&] { result = AeTextObject(label, "7", equiv_, &vec_); });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(Logged(),
            std::vector<std::string>({Line("AE", 407, {"Noeud_Attribut_BAD NAME_Objet_7"})}));
}

}  // namespace

}  // namespace aerepr_test
}  // namespace
