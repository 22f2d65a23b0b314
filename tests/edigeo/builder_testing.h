// Helpers of the exchange builder's tests. Each test runs in a folder of its own (the builder
// names its files without a directory, and tests run in parallel): under "builder/written" when
// every file it leaves must be a valid metafile (the independent checker reads them all), under
// "builder/scratch" otherwise. `Exchange` holds the records of one exchange and ends it when it
// goes out of scope, so that one test's failure never leaks into the next.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "edigeo/ediexchange.h"
#include "edigeo/edifield.h"
#include "edigeo/edigeo.h"
#include "tests/edigeo/mtfl_testing.h"

namespace buildertest {

inline void EnterTestDir(const char* kind) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  mtfltest::EnterDir(std::filesystem::path(NORVA_BINARY_DIR) / "tests" / "edigeo" / "builder" /
                     kind / (std::string(test->test_suite_name()) + "." + test->name()));
}
inline void EnterWrittenDir() { EnterTestDir("written"); }
inline void EnterScratchDir() { EnterTestDir("scratch"); }

// The head line of a builder diagnostic.
inline std::string EdiDiag(int number) {
  return "XXX_EDI FATAL C ERROR(" + std::to_string(number) + "):";
}

// 15 March 2024 at noon, local time, whatever the time zone.
inline std::time_t FixedClock() {
  std::tm noon{};
  noon.tm_year = 124;
  noon.tm_mon = 2;
  noon.tm_mday = 15;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  return std::mktime(&noon);
}

inline std::string ReadFile(const char* name) { return mtfltest::ReadBytes(name); }

// The value of the first field `name` of the first block of `type` in a metafile of the
// working directory, or "<none>".
inline std::string FieldValue(const char* file, int type, const char* name) {
  bool ok = false;
  for (const mtfltest::BlockCopy& block : mtfltest::ReadAllBlocks(file, &ok))
    if (block.type == type)
      for (const mtfltest::FieldCopy& field : block.fields)
        if (field.name == name) return field.value;
  return "<none>";
}

// The names of the fields of every block of `type`, in file order, joined by blanks.
inline std::string FieldNames(const char* file, int type) {
  bool ok = false;
  std::string names;
  for (const mtfltest::BlockCopy& block : mtfltest::ReadAllBlocks(file, &ok))
    if (block.type == type)
      for (const mtfltest::FieldCopy& field : block.fields)
        names += (names.empty() ? "" : " ") + field.name;
  return ok ? names : "<unreadable>";
}

// The records of one exchange with lot "LOT001": GEO subset "GO", GEN "GN", DIC "DC", SCD
// "SC". Each step builds on the previous ones and returns whether every call succeeded.
struct Exchange {
  EdiExchange exchange{};
  EdiLot lot{};
  EdiGeoSubset geo{};
  EdiGenSubset gen{};
  EdiDicSubset dic{};
  EdiScdSubset scd{};
  // Loose descriptors for tests that stop before assigning them.
  EdiGeoDescriptor descriptor{};
  EdiDeg deg{};
  EdiGse gse{};
  EdiDid did{};
  EdiDia dia{};
  EdiDir dir{};

  Exchange() { EdiSetClock(FixedClock); }
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  ~Exchange() {
    testing::internal::CaptureStderr();
    if (EdiHeaderRank() != 0) EdiCloseExchange(&exchange);
    testing::internal::GetCapturedStderr();
    EdiFreeExchange(&exchange);
    EdiFreeGeoSubset(&geo);
    EdiFreeGenSubset(&gen);
    EdiFreeDicSubset(&dic);
    EdiFreeScdSubset(&scd);
    EdiFreeGeoDescriptor(&descriptor);
    EdiFreeDeg(&deg);
    EdiFree(gse.id);
    EdiFreeDid(&did);
    EdiFreeDia(&dia);
    EdiFreeDir(&dir);
    EdiFreeLot(&lot);
    EdiSetClock(nullptr);
  }

  // Exchange "E1" in IRV with its GTS values, lot and the four subsets created.
  bool Start(int charset = EdiCharsetIrv) {
    return EdiCreateExchange("E1", "EDIGEO_E1", charset, &exchange) &&
           EdiSetAuthor("Service du cadastre", EdiCharsetIrv, &exchange) &&
           EdiSetRecipient("Commune de Test", EdiCharsetIrv, &exchange) &&
           EdiSetTransmissionName("Transmission_1", EdiCharsetIrv, &exchange) &&
           EdiAppendExchangeInfo("Essai ", EdiCharsetIrv, &exchange) &&
           EdiAppendExchangeInfo("du constructeur", EdiCharsetIrv, &exchange) &&
           EdiCreateLot("LOT001", "LOT_001", 2, 1, &lot) &&
           EdiCreateGeoSubset("GO", "GEO_01", "LOT001", charset, &geo) &&
           EdiCreateGenSubset("GN", "GEN_01", "LOT001", charset, &gen) &&
           EdiCreateDicSubset("DC", "DIC_01", "LOT001", charset, &dic) &&
           EdiCreateScdSubset("SC", "SCD_01", "LOT001", charset, &scd);
  }

  // Lambert 1, two dimensions, no altitude system, in metres.
  bool FillGeo() {
    EdiGeoDescriptor d{};
    return EdiCreateGeoDescriptor("GEO_D1", &d) && EdiSetGeoReferenceType(3, 2, 2, &d) &&
           EdiSetGeoCrsCode("LAMB1", "m", EdiCharsetIrv, &d) &&
           EdiAssignGeoDescriptorToGeo(&d, &geo);
  }

  // Extent (600000.5, 120000, 0) to (601000, 121000.25, 0), two GSE of structures 1 and 3.
  bool FillGen() {
    EdiDeg deg{};
    EdiGse first{};
    EdiGse second{};
    const EdiPoint min{600000.5, 120000.0, 0.0};
    const EdiPoint max{601000.0, 121000.25, 0.0};
    return EdiCreateDeg("DEG_01", &deg) && EdiSetDegMin(&min, &deg) && EdiSetDegMax(&max, &deg) &&
           EdiAssignDegToGen(&deg, &gen) && EdiCreateGse("GSE_01", &first) &&
           EdiSetGseStructure(1, &first) && EdiAssignGseToGen(&first, &gen) &&
           EdiCreateGse("GSE_02", &second) && EdiSetGseStructure(3, &second) &&
           EdiAssignGseToGen(&second, &gen);
  }

  // Two objects (the second code assigned twice), an attribute with pre-coded values, one
  // with a unit, and a relation.
  bool FillDic() {
    EdiDid did1{};
    EdiDid did2{};
    EdiDid again{};
    EdiDia kind{};
    EdiDia height{};
    EdiDir dir{};
    return EdiCreateDid("OBJ_BATI", &did1) &&
           EdiSetDidValues("E_1_2_3", "Batiment", EdiCharsetIrv, "Cadastre", EdiCharsetIrv,
                           &did1) &&
           EdiAssignDidToDic(&did1, &dic) && EdiCreateDid("OBJ_VOIE", &did2) &&
           EdiSetDidValues("A_1_0_0", "Voie", EdiCharsetIrv, "", 0, &did2) &&
           EdiAssignDidToDic(&did2, &dic) && EdiCreateDid("OBJ_VOIE2", &again) &&
           EdiSetDidValues("A_1_0_0", "Autre voie", EdiCharsetIrv, "", 0, &again) &&
           EdiAssignDidToDic(&again, &dic) && EdiCreateDia("ATT_NATURE", &kind) &&
           EdiSetDiaValues("NATURE", "Nature", EdiCharsetIrv, "", 0, 'P', 'A', &kind) &&
           EdiAddDiaPrecodedValue("01", "Dur", EdiCharsetIrv, &kind) &&
           EdiAddDiaPrecodedValue("02", "Leger", EdiCharsetIrv, &kind) &&
           EdiAssignDiaToDic(&kind, &dic) && EdiCreateDia("ATT_HAUTEUR", &height) &&
           EdiSetDiaValues("HAUTEUR", "Hauteur", EdiCharsetIrv, "", 0, 'G', 'R', &height) &&
           EdiSetDiaUnit("m", EdiCharsetIrv, &height) && EdiAssignDiaToDic(&height, &dic) &&
           EdiCreateDir("REL_APPUI", &dir) &&
           EdiSetDirValues("APPUI", "Appui", EdiCharsetIrv, "", 0, 'P', &dir) &&
           EdiAssignDirToDic(&dir, &dic);
  }

  bool InsertSubsets() {
    return EdiInsertGeoSubset(&geo, &lot) && EdiInsertGenSubset(&gen, &lot) &&
           EdiInsertDicSubset(&dic, &lot) && EdiInsertScdSubset(&scd, &lot);
  }

  // Every step up to the lot in the exchange.
  bool BuildAll() {
    return Start() && FillGeo() && FillGen() && FillDic() && InsertSubsets() &&
           EdiInsertLot(&lot, &exchange);
  }
};

}  // namespace buildertest
