// Refused builder calls: each returns 0, prints its numbered "XXX_EDI" diagnostic and leaves
// the exchange as it was; then the ways an exchange ends or never starts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "edigeo/edifield.h"
#include "edigeo/edigeo.h"
#include "tests/edigeo/builder_testing.h"

namespace {
namespace builder_refusal_test {

using namespace buildertest;

namespace {

class BuilderRefusal : public testing::Test {
 protected:
  void SetUp() override { EnterScratchDir(); }
};

bool Same(const char* text, const char* expected) {
  return text != nullptr && std::strcmp(text, expected) == 0;
}

struct Refusal {
  const char* what;
  int number;
  std::function<bool(Exchange&)> setup;
  std::function<int(Exchange&)> call;
  std::function<bool(Exchange&)> unchanged;
};

bool Through(Exchange& x, int step) {
  switch (step) {
    case 0: return x.Start();
    case 1: return x.Start() && x.FillGeo() && x.FillGen() && x.FillDic();
    default:
      return x.Start() && x.FillGeo() && x.FillGen() && x.FillDic() &&
             EdiInsertGeoSubset(&x.geo, &x.lot) && EdiInsertGenSubset(&x.gen, &x.lot) &&
             EdiInsertDicSubset(&x.dic, &x.lot);
  }
}

const Refusal Refusals[] = {
    {"second exchange while one exists", 1, [](Exchange& x) { return Through(x, 0); },
     [](Exchange&) {
       EdiExchange other{};
       return EdiCreateExchange("E2", "OTHER", EdiCharsetIrv, &other);
     },
     [](Exchange& x) {
       return Same(x.exchange.id, "EDIGEO_E1") && x.FillGeo() && x.FillGen() && x.FillDic() &&
              x.InsertSubsets() && EdiInsertLot(&x.lot, &x.exchange) &&
              EdiCloseExchange(&x.exchange) == 1;
     }},
    {"author set twice", 58, [](Exchange& x) { return Through(x, 0); },
     [](Exchange& x) { return EdiSetAuthor("Autre", EdiCharsetIrv, &x.exchange); },
     [](Exchange& x) { return Same(x.exchange.author.text, "Service du cadastre"); }},
    {"recipient set twice", 62, [](Exchange& x) { return Through(x, 0); },
     [](Exchange& x) { return EdiSetRecipient("Autre", EdiCharsetIrv, &x.exchange); },
     [](Exchange& x) { return Same(x.exchange.recipient.text, "Commune de Test"); }},
    {"transmission name set twice", 78, [](Exchange& x) { return Through(x, 0); },
     [](Exchange& x) { return EdiSetTransmissionName("Autre", EdiCharsetIrv, &x.exchange); },
     [](Exchange& x) { return Same(x.exchange.transmission.text, "Transmission_1"); }},
    {"author in charset 13", 59,
     [](Exchange& x) { return EdiCreateExchange("E1", "EDIGEO_E1", 2, &x.exchange) == 1; },
     [](Exchange& x) { return EdiSetAuthor("Moi", 13, &x.exchange); },
     [](Exchange& x) { return x.exchange.author.text == nullptr; }},
    {"information in charset 1", 82, [](Exchange& x) { return Through(x, 0); },
     [](Exchange& x) { return EdiAppendExchangeInfo("!", EdiCharset646France, &x.exchange); },
     [](Exchange& x) { return Same(x.exchange.info, "Essai du constructeur"); }},
    {"lot name in lower case", 84, [](Exchange& x) { return Through(x, 0); },
     [](Exchange&) {
       EdiLot other{};
       return EdiCreateLot("lot002", "LOT_002", 2, 1, &other);
     },
     nullptr},
    {"GEN inserted before GEO", 212, [](Exchange& x) { return Through(x, 1); },
     [](Exchange& x) { return EdiInsertGenSubset(&x.gen, &x.lot); },
     [](Exchange& x) {
       return !x.lot.hasGen && EdiInsertGeoSubset(&x.geo, &x.lot) &&
              EdiInsertGenSubset(&x.gen, &x.lot);
     }},
    {"GEO subset inserted twice", 107, [](Exchange& x) { return Through(x, 2); },
     [](Exchange& x) { return EdiInsertGeoSubset(&x.geo, &x.lot); },
     [](Exchange& x) { return Same(x.lot.geo.head.id, "GEO_01"); }},
    {"lot without SCD subset", 91, [](Exchange& x) { return Through(x, 2); },
     [](Exchange& x) { return EdiInsertLot(&x.lot, &x.exchange); },
     [](Exchange& x) { return x.exchange.lots.count == 0 && Same(x.lot.id, "LOT_001"); }},
    {"lot without GEN subset", 88, [](Exchange& x) { return Through(x, 0); },
     [](Exchange& x) { return EdiInsertLot(&x.lot, &x.exchange); },
     [](Exchange& x) { return x.exchange.lots.count == 0; }},
    {"close without lot", 13, [](Exchange& x) { return Through(x, 0); },
     [](Exchange& x) { return EdiCloseExchange(&x.exchange); },
     [](Exchange&) { return EdiHeaderRank() == 0 && !std::filesystem::exists("EDIGEOE1.THF"); }},
    {"same DID record assigned twice", 683,
     [](Exchange& x) {
       return Through(x, 0) && EdiCreateDid("OBJ_1", &x.did) &&
              EdiSetDidValues("E_1_2_3", "Un", 2, "", 0, &x.did) &&
              EdiAssignDidToDic(&x.did, &x.dic);
     },
     [](Exchange& x) { return EdiAssignDidToDic(&x.did, &x.dic); },
     [](Exchange& x) { return x.dic.did.count == 1; }},
    {"DID code refused", 692,
     [](Exchange& x) { return Through(x, 0) && EdiCreateDid("OBJ_1", &x.did); },
     [](Exchange& x) { return EdiSetDidValues("E_1_2", "Un", 2, "", 0, &x.did); },
     [](Exchange& x) { return x.did.code == nullptr && x.did.definition.text == nullptr; }},
    {"DIA category refused", 715,
     [](Exchange& x) { return Through(x, 0) && EdiCreateDia("ATT_1", &x.dia); },
     [](Exchange& x) { return EdiSetDiaValues("NATURE", "", 0, "", 0, 'X', 'A', &x.dia); },
     [](Exchange& x) { return x.dia.code == nullptr && x.dia.category == '?'; }},
    {"DIA unit on format T", 722,
     [](Exchange& x) {
       return Through(x, 0) && EdiCreateDia("ATT_1", &x.dia) &&
              EdiSetDiaValues("NOM", "", 0, "", 0, 'G', 'T', &x.dia);
     },
     [](Exchange& x) { return EdiSetDiaUnit("m", 2, &x.dia); },
     [](Exchange& x) { return x.dia.unit.text == nullptr; }},
    {"pre-coded value on format E", 731,
     [](Exchange& x) {
       return Through(x, 0) && EdiCreateDia("ATT_1", &x.dia) &&
              EdiSetDiaValues("NOM", "", 0, "", 0, 'G', 'E', &x.dia);
     },
     [](Exchange& x) { return EdiAddDiaPrecodedValue("01", "Un", 2, &x.dia); },
     [](Exchange& x) { return x.dia.values.count == 0; }},
    {"DIA without values assigned", 700,
     [](Exchange& x) { return Through(x, 0) && EdiCreateDia("ATT_1", &x.dia); },
     [](Exchange& x) { return EdiAssignDiaToDic(&x.dia, &x.dic); },
     [](Exchange& x) { return x.dic.dia.count == 0 && Same(x.dia.id, "ATT_1"); }},
    {"GSE structure 6", 261,
     [](Exchange& x) { return Through(x, 0) && EdiCreateGse("GSE_1", &x.gse); },
     [](Exchange& x) { return EdiSetGseStructure(6, &x.gse); },
     [](Exchange& x) { return x.gse.structure == 0; }},
    {"DEG without maximum", 240,
     [](Exchange& x) {
       const EdiPoint p{1, 2, 3};
       return Through(x, 0) && EdiCreateDeg("DEG_1", &x.deg) && EdiSetDegMin(&p, &x.deg);
     },
     [](Exchange& x) { return EdiAssignDegToGen(&x.deg, &x.gen); },
     [](Exchange& x) { return !x.gen.hasDeg && Same(x.deg.id, "DEG_1"); }},
    {"CRS code before the reference type", 166,
     [](Exchange& x) { return Through(x, 0) && EdiCreateGeoDescriptor("GEO_1", &x.descriptor); },
     [](Exchange& x) { return EdiSetGeoCrsCode("LAMB1", "m", 2, &x.descriptor); },
     [](Exchange& x) { return x.descriptor.crsCode[0] == '\0'; }},
    {"altimetric code without altitude system", 179,
     [](Exchange& x) {
       return Through(x, 0) && EdiCreateGeoDescriptor("GEO_1", &x.descriptor) &&
              EdiSetGeoReferenceType(1, 3, 2, &x.descriptor);
     },
     [](Exchange& x) { return EdiSetGeoAltimetricCode(1, "NGF84", "m", 2, &x.descriptor); },
     [](Exchange& x) { return x.descriptor.altimetricType == 0; }},
    {"three dimensions without altimetric unit", 155,
     [](Exchange& x) {
       return Through(x, 0) && EdiCreateGeoDescriptor("GEO_1", &x.descriptor) &&
              EdiSetGeoReferenceType(1, 3, 2, &x.descriptor) &&
              EdiSetGeoCrsCode("LAMB1", "m", 2, &x.descriptor);
     },
     [](Exchange& x) { return EdiAssignGeoDescriptorToGeo(&x.descriptor, &x.geo); },
     [](Exchange& x) { return !x.geo.hasDescriptor && Same(x.descriptor.id, "GEO_1"); }},
};

}  // namespace

TEST_F(BuilderRefusal, EachRefusalReportsItsNumberAndChangesNothing) {
  for (const Refusal& r : Refusals) {
    SCOPED_TRACE(r.what);
    std::filesystem::remove("EDIGEOE1.THF");
    Exchange x;
    ASSERT_TRUE(r.setup(x));
    int result = -1;
    std::string errors = mtfltest::CaptureErrors([&] { result = r.call(x); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(errors.rfind(EdiDiag(r.number), 0), 0u) << errors;
    EXPECT_EQ(EdiLastError(), r.number);
    if (r.unchanged) {
      EXPECT_TRUE(r.unchanged(x));
    }
  }
}

TEST_F(BuilderRefusal, DiagnosticPrintsTheCallsArguments) {
  Exchange x;
  ASSERT_TRUE(x.Start());
  EdiLot other{};
  std::string errors = mtfltest::CaptureErrors([&] {
    EXPECT_EQ(EdiCreateLot("LOT002", "bad id", 0, 0, &other), 0);
    EXPECT_EQ(EdiSetDiaValues("NOM", "", 0, "", 0, 'G', 'Q', &x.dia), 0);
    ASSERT_TRUE(EdiCreateDia("ATT_1", &x.dia));
    EXPECT_EQ(EdiSetDiaValues("NOM", "", 0, "", 0, 'G', 'Q', &x.dia), 0);
  });
  EXPECT_EQ(errors,
            "XXX_EDI FATAL C ERROR(85):\n\nConstruction d'un lot EDIGeO 'LOT002'\n"
            "Identificateur 'bad id' non conforme\n\n"
            "XXX_EDI FATAL C ERROR(706):\n\nAssignation des valeurs au descripteur DIA\n"
            "Descripteur non construit\n\n"
            "XXX_EDI FATAL C ERROR(716):\n\nAssignation des valeurs au descripteur DIA\n"
            "Format d'attribut 'Q' non conforme\n\n");
}

TEST_F(BuilderRefusal, FailedCreationLeavesNoExchangeAndLaterCallsReachFeiv) {
  for (const char* name : {"E12", "e1", ""}) {
    SCOPED_TRACE(name);
    EdiExchange exchange{};
    std::string errors = mtfltest::CaptureErrors(
        [&] { EXPECT_EQ(EdiCreateExchange(name, "EDIGEO_1", 2, &exchange), 0); });
    EXPECT_EQ(errors.rfind(EdiDiag(3), 0), 0u) << errors;
    EXPECT_EQ(EdiHeaderRank(), 0u);
    EXPECT_EQ(exchange.id, nullptr);

    EdiLot lot{};
    errors =
        mtfltest::CaptureErrors([&] { EXPECT_EQ(EdiCreateLot("LOT001", "L", 0, 0, &lot), 0); });
    EXPECT_EQ(errors.rfind("FEIV (PrintError) WARNING C ERROR(3):", 0), 0u) << errors;
    EXPECT_EQ(errors.find("XXX_EDI"), std::string::npos);
    EXPECT_EQ(EdiLastError(), 83);
    EXPECT_EQ(lot.id, nullptr);
  }
}

TEST_F(BuilderRefusal, CreationRefusalsInCheckOrder) {
  struct Case {
    const char* name;
    const char* id;
    int charset;
    int number;
  };
  for (Case c : {Case{"E1", "bad id", 2, 4}, Case{"E1", "", 2, 4}, Case{"E1", "ID", 0, 5},
                 Case{"E1", "ID", 13, 5}, Case{"1", "bad id", 13, 3}}) {
    SCOPED_TRACE(c.number);
    EdiExchange exchange{};
    std::string errors = mtfltest::CaptureErrors(
        [&] { EXPECT_EQ(EdiCreateExchange(c.name, c.id, c.charset, &exchange), 0); });
    EXPECT_EQ(errors.rfind(EdiDiag(c.number), 0), 0u) << errors;
    EXPECT_EQ(EdiHeaderRank(), 0u);
  }
}

TEST_F(BuilderRefusal, CloseWithoutRecipientEndsTheExchangeWithoutThf) {
  Exchange x;
  ASSERT_EQ(EdiCreateExchange("E1", "EDIGEO_E1", 2, &x.exchange), 1);
  ASSERT_EQ(EdiSetAuthor("Moi", 2, &x.exchange), 1);
  std::string errors =
      mtfltest::CaptureErrors([&] { EXPECT_EQ(EdiCloseExchange(&x.exchange), 0); });
  EXPECT_EQ(errors.rfind(EdiDiag(11), 0), 0u) << errors;
  EXPECT_FALSE(std::filesystem::exists("EDIGEOE1.THF"));
  EXPECT_EQ(EdiHeaderRank(), 0u);
  EXPECT_EQ(x.exchange.id, nullptr);

  errors = mtfltest::CaptureErrors([&] { EXPECT_EQ(EdiCloseExchange(&x.exchange), 0); });
  EXPECT_EQ(EdiLastError(), 8);
  EXPECT_EQ(errors.rfind("FEIV (PrintError) WARNING C ERROR(3):", 0), 0u) << errors;
}

TEST_F(BuilderRefusal, AuthorOutsideItsCharsetFailsTheCloseWith1217Then18) {
  Exchange x;
  ASSERT_EQ(EdiCreateExchange("E1", "EDIGEO_E1", 2, &x.exchange), 1);
  ASSERT_EQ(EdiSetAuthor("Caf\xE9", 2, &x.exchange), 1);
  ASSERT_TRUE(EdiSetRecipient("Toi", 2, &x.exchange) &&
              EdiSetTransmissionName("T1", 2, &x.exchange) &&
              EdiCreateLot("LOT001", "LOT_001", 2, 1, &x.lot) &&
              EdiCreateGeoSubset("GO", "GEO_01", "LOT001", 2, &x.geo) &&
              EdiCreateGenSubset("GN", "GEN_01", "LOT001", 2, &x.gen) &&
              EdiCreateDicSubset("DC", "DIC_01", "LOT001", 2, &x.dic) &&
              EdiCreateScdSubset("SC", "SCD_01", "LOT001", 2, &x.scd) && x.FillGeo() &&
              x.FillGen() && x.InsertSubsets() && EdiInsertLot(&x.lot, &x.exchange));
  std::string errors =
      mtfltest::CaptureErrors([&] { EXPECT_EQ(EdiCloseExchange(&x.exchange), 0); });
  std::size_t first = errors.find(EdiDiag(1217));
  ASSERT_NE(first, std::string::npos) << errors;
  EXPECT_NE(errors.find(EdiDiag(18), first), std::string::npos) << errors;
  EXPECT_EQ(EdiHeaderRank(), 0u);
  EXPECT_EQ(ReadFile("EDIGEOE1.THF"), "BOMT 12:EDIGEOE1.THF\r\nCSET 03:IRV\r\n\r\nEOMT 00:\r\n");
}

TEST_F(BuilderRefusal, GenInsertWithoutDegDropsItsMetafile) {
  Exchange x;
  ASSERT_TRUE(x.Start() && x.FillGeo() && EdiInsertGeoSubset(&x.geo, &x.lot));
  std::string errors =
      mtfltest::CaptureErrors([&] { EXPECT_EQ(EdiInsertGenSubset(&x.gen, &x.lot), 0); });
  EXPECT_EQ(errors.rfind(EdiDiag(215), 0), 0u) << errors;
  ASSERT_TRUE(x.FillGen());
  errors = mtfltest::CaptureErrors([&] { EXPECT_EQ(EdiInsertGenSubset(&x.gen, &x.lot), 0); });
  EXPECT_NE(errors.find(EdiDiag(216)), std::string::npos) << errors;
  EXPECT_FALSE(x.lot.hasGen);
  EXPECT_FALSE(std::filesystem::exists("LOT001GN.GEN"));
}

TEST_F(BuilderRefusal, FieldFailureDropsTheDicFileAndTheLotGetsNothing) {
  Exchange x;
  ASSERT_TRUE(x.Start() && EdiCreateDid("OBJ_1", &x.did) &&
              EdiSetDidValues("A_1_0_0", "Caf\xE9", EdiCharsetIrv, "", 0, &x.did) &&
              EdiAssignDidToDic(&x.did, &x.dic));
  std::string errors =
      mtfltest::CaptureErrors([&] { EXPECT_EQ(EdiInsertDicSubset(&x.dic, &x.lot), 0); });
  std::size_t text = errors.find(EdiDiag(1217));
  ASSERT_NE(text, std::string::npos) << errors;
  EXPECT_NE(errors.find(EdiDiag(649), text), std::string::npos) << errors;
  EXPECT_FALSE(x.lot.hasDic);
  EXPECT_EQ(ReadFile("LOT001DC.DIC"), "BOMT 12:LOT001DC.DIC\r\nCSET 03:IRV\r\n\r\nEOMT 00:\r\n");

  errors = mtfltest::CaptureErrors([&] { EXPECT_EQ(EdiInsertDicSubset(&x.dic, &x.lot), 0); });
  EXPECT_NE(errors.find(EdiDiag(643)), std::string::npos) << errors;
}

}  // namespace builder_refusal_test
}  // namespace
