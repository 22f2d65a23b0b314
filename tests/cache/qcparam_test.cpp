// The ".qcp" parameter file and the retention it sets: keywords in any case, malformed lines,
// a missing file, the bounded lists of request codes and class ranges.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cache/qcbase.h"
#include "cache/qcobjkinds.h"
#include "cache/qcparam.h"
#include "cache/qctable.h"
#include "cache_fixture.h"

namespace {
namespace qcparam_test {

using namespace cachebase;

namespace {

using Ranges = std::vector<std::pair<int, int>>;
using Bounds = std::vector<std::pair<int, int>>;

Ranges RangesOf(const QCParamFile& f) {
  Ranges out;
  for (const auto& r : f.Ranges()) out.emplace_back(r.range, r.option);
  return out;
}

Bounds BoundsOf(const QCParamFile& f) {
  Bounds out;
  for (const auto& r : f.Retentions()) out.emplace_back(r.code, r.bound);
  return out;
}

}  // namespace

TEST(ParamFile, KeywordsInAnyCaseSetRangeOptionsAndRetentionBounds) {
  const std::string longWord(80, 'x');
  const struct {
    const char* what;
    std::string text;
    Ranges ranges;
    Bounds bounds;
    bool stopped;
  } cases[] = {
      {"class", "class 2 5", {{2, 5}}, {}, false},
      {"classe in capitals over lines", "CLASSE\t1\n7\n", {{1, 7}}, {}, false},
      {"CR LF line ends", "Class 0 3\r\nPsSon 4\r\n", {{0, 3}}, {{42, 4}}, false},
      {"every bound keyword",
       "PsName 1 PsNom 2 PsFather 3 PsPere 4 PsSon 5 PsFils 6 PsRelation 7 PsComponent 8 "
       "PsComposant 9 "
       "PsDatabase 10 PsBase 11",
       {},
       {{27, 1},
        {27, 2},
        {28, 3},
        {28, 4},
        {42, 5},
        {42, 6},
        {44, 7},
        {45, 8},
        {85, 8},
        {45, 9},
        {85, 9},
        {41, 10},
        {41, 11}},
       false},
      {"mixed case", "pscomponent 50 PSFATHER 2", {}, {{45, 50}, {85, 50}, {28, 2}}, false},
      {"other words skipped one by one", "retention 12 13 PsSon 9 end", {}, {{42, 9}}, false},
      {"a word of 80 characters is no keyword", longWord + " 4 PsSon 1", {}, {{42, 1}}, false},
      {"a keyword glued to more characters", "PsSonX 4 PsSon 2", {}, {{42, 2}}, false},
      {"signs", "PsName +12 PsSon -3", {}, {{27, 12}, {42, -3}}, false},
      {"a malformed argument ends the reading", "PsSon 3 PsName abc PsFils 4", {}, {{42, 3}}, true},
      {"trailing characters are malformed", "class 1 2x PsSon 4", {}, {}, true},
      {"a number beyond 32 bits is malformed",
       "PsSon 1 PsName 99999999999 PsFils 2",
       {},
       {{42, 1}},
       true},
      {"an argument missing at the end", "PsSon 1 class 2", {}, {{42, 1}}, true},
      {"empty", "", {}, {}, false},
      {"blanks only", " \t\r\n ", {}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QCParamFile f;
    f.Parse(c.text);
    EXPECT_EQ(RangesOf(f), c.ranges);
    EXPECT_EQ(BoundsOf(f), c.bounds);
    EXPECT_EQ(f.Stopped(), c.stopped);
  }
}

TEST(ParamFile, PathStaysInTheAdministrationDirectory) {
  const struct {
    const char* adm;
    std::string service;
    std::string path;
  } cases[] = {
      {"/opt/adm", "base1", "/opt/adm/base1.qcp"},
      {"/opt/adm", "cadastre-2", "/opt/adm/cadastre-2.qcp"},
      {"/opt/adm", "../etc/base", ""},
      {"/opt/adm", "sub/base", ""},
      {"/opt/adm", "..", ""},
      {"/opt/adm", ".", ""},
      {"/opt/adm", "", ""},
      {"/opt/adm", std::string("ba\0se", 5), ""},
      {nullptr, "base1", ""},
      {"", "base1", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QCParamFile::PathFor(c.adm, c.service), c.path) << c.service;
}

class Retention : public CacheSession {
 protected:
  void TearDown() override {
    unsetenv("TAVO_ADM");
    CacheSession::TearDown();
  }
  void WriteParams(const std::string& text) {
    std::ofstream(dir_ / "qcobjtest.qcp") << text;
    setenv("TAVO_ADM", dir_.c_str(), 1);
  }
};

TEST_F(Retention, MissingFileLogs26022AndDefaultsApply) {
  Start();
  setenv("TAVO_ADM", dir_.c_str(), 1);
  cache_->ReadParams("qcobjtest");
  const std::string path = (dir_ / "qcobjtest.qcp").string();
  EXPECT_TRUE(windowLines_.Contains("<" + path + ">"));
  EXPECT_EQ(cache_->Retention(28), nullptr);
  EXPECT_EQ(cache_->Base()->ClassRange(2)->Option(), 1);
  cache_->Retain(28, kRoad);
  ASSERT_NE(cache_->Retention(28), nullptr);
  EXPECT_EQ(cache_->Retention(28)->Bound(), QCCache::DefaultRetention);
}

TEST_F(Retention, NoPathIsTriedWithoutTavoAdmOrForAServiceLeavingTheDirectory) {
  Start();
  unsetenv("TAVO_ADM");
  cache_->ReadParams("qcobjtest");
  EXPECT_TRUE(windowLines_.Contains("qcobjtest.qcp"));
  WriteParams("PsSon 3");
  std::ofstream(dir_.parent_path() / "qcobj_escape.qcp") << "PsSon 3";
  cache_->ReadParams("../qcobj_escape");
  fs::remove(dir_.parent_path() / "qcobj_escape.qcp");
  EXPECT_TRUE(windowLines_.Contains("qcobj_escape.qcp"));
  EXPECT_EQ(cache_->Retention(42), nullptr);
}

TEST_F(Retention, FileSetsBoundsAndRangeOptionsBeforeTheFirstRequest) {
  Start();
  WriteParams(
      "# tuning\nPsComponent 50\nCLASS 2 5\nclass 1 0\nclass 9 4\nclass 31 2\nPsName 3\nPsName "
      "8\nPsSon -2\n");
  cache_->Retain(42, kRoad);  // a list made before the file keeps its bound
  cache_->ReadParams("qcobjtest");
  for (int code : {45, 85}) {
    ASSERT_NE(cache_->Retention(code), nullptr) << code;
    EXPECT_EQ(cache_->Retention(code)->Bound(), 50) << code;
  }
  EXPECT_EQ(cache_->Retention(27)->Bound(), 3);  // the first setting stays in force
  EXPECT_EQ(cache_->Retention(42)->Bound(), QCCache::DefaultRetention);
  EXPECT_EQ(cache_->Retention(28), nullptr);
  QCBase* base = cache_->Base();
  EXPECT_EQ(base->ClassRange(2)->Option(), 5);
  EXPECT_EQ(base->ClassRange(1)->Option(), 0);
  EXPECT_EQ(base->ClassRange(0)->Option(), 1);
  EXPECT_EQ(base->ClassRange(3)->Option(), 1);

  // Range 2 keeps the five paves built or listed last, newest first.
  for (int slot = 5; slot <= 12; ++slot) ASSERT_NE(cache_->GetObject(SlotId(slot), true), nullptr);
  QCClassDesc* range = base->ClassRange(2);
  auto kept = [&] {
    std::vector<uint32_t> ids;
    for (int i = 0; i < range->PaveCount(); ++i) ids.push_back(range->PaveAt(i)->Id());
    return ids;
  };
  EXPECT_EQ(kept(),
            (std::vector<uint32_t>{SlotId(12), SlotId(11), SlotId(10), SlotId(9), SlotId(8)}));
  EXPECT_EQ(cache_->GetObject(SlotId(7), false), nullptr);  // released past the option
  std::vector<std::pair<uint32_t, int32_t>> out;
  cache_->GetObject(SlotId(9), false)->ListContents(out, 0, 10, {});
  EXPECT_EQ(kept(),
            (std::vector<uint32_t>{SlotId(9), SlotId(12), SlotId(11), SlotId(10), SlotId(8)}));

  // Range 1, option 0: it holds none of its paves.
  QCObject* pave = cache_->GetObject(SlotId(1), true);
  ASSERT_NE(pave, nullptr);
  EXPECT_EQ(base->ClassRange(1)->PaveCount(), 0);
  EXPECT_EQ(pave->RefCount(), 0);

  // Resetting the ranges lets every pave go.
  base->ResetClasses();
  EXPECT_EQ(range->PaveCount(), 0);
  EXPECT_EQ(cache_->GetObject(SlotId(12), false), nullptr);
}

TEST_F(Retention, TheThousandAndFirstObjectReleasesTheFirst) {
  for (int i = 0; i < 1001; ++i) store_->AddObject(0x00600000u + static_cast<UpId>(i), 1);
  Start();
  for (int i = 0; i < 1000; ++i) cache_->Retain(28, 0x00600000u + static_cast<UpId>(i));
  const QCObjList* list = cache_->Retention(28);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count(), 1000);
  QCObject* first = cache_->GetObject(0x00600000u, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->RefCount(), 1);
  cache_->Retain(28, 0x00600000u + 1000);
  EXPECT_EQ(list->Count(), 1000);
  EXPECT_EQ(cache_->GetObject(0x00600000u, false), nullptr);
  EXPECT_NE(cache_->GetObject(0x00600001u, false), nullptr);
}

TEST_F(Retention, ChangedObjectsAndUnknownIdsAreNotKept) {
  Start();
  QCObject* house = cache_->GetObject(kHouse, true);
  house->SetData(Words{1});
  cache_->Retain(28, kHouse);
  cache_->Retain(28, 0x00777777u);  // the upstream does not know it: the request still succeeds
  cache_->Retain(28, 0);
  ASSERT_NE(cache_->Retention(28), nullptr);
  EXPECT_EQ(cache_->Retention(28)->Count(), 0);
  cache_->Retain(28, kRoad);
  EXPECT_EQ(cache_->Retention(28)->Count(), 1);
  cache_->Retain(200, kRoad);  // no such request code
  EXPECT_EQ(cache_->Retention(200), nullptr);
}

TEST_F(Retention, SchemasStayKeptForTheWholeSession) {
  Start();
  QCObject* schema = cache_->GetObject(kSchema, true);
  EXPECT_TRUE(cache_->Kept().Contains(schema));
  EXPECT_EQ(schema->RefCount(), 1);
  schema->SetData(Words{4});
  cache_->Rollback();
  EXPECT_EQ(cache_->GetObject(kSchema, false), schema);
}

TEST_F(Retention, ASecondStartKeepsTheBoundsInForce) {
  Start();
  WriteParams("PsSon 7");
  cache_->ReadParams("qcobjtest");
  cache_->Retain(42, kRoad);
  EXPECT_EQ(cache_->Retention(42)->Count(), 1);
  cache_->StartCache();  // the next login of the same connection
  WriteParams("PsSon 9");
  cache_->ReadParams("qcobjtest");
  EXPECT_EQ(cache_->Retention(42)->Bound(), 7);
  EXPECT_EQ(cache_->Retention(42)->Count(), 0);
  EXPECT_EQ(cache_->ClassObjectCount(), 2);
  EXPECT_EQ(cache_->GetObject(kRoad, false), nullptr);
  EXPECT_NE(cache_->GetObject(kRoad, true), nullptr);
}

TEST_F(Retention, PsComponentBoundsBothComponentCodes) {
  Start();
  WriteParams("PsComponent 2");
  cache_->ReadParams("qcobjtest");
  for (int code : {45, 85}) {
    SCOPED_TRACE(code);
    for (UpId id : {kRoad, kLane, kHouse}) cache_->Retain(code, id);
    EXPECT_EQ(cache_->Retention(code)->Count(), 2);
    EXPECT_EQ(cache_->GetObject(kRoad, false),
              nullptr);  // the first one left and nothing else held it
    EXPECT_NE(cache_->GetObject(kHouse, false), nullptr);
  }
}

TEST(ParamFile, ArbitraryBytesAreReadWithoutOverrun) {
  // Keyword fragments among random bytes, so that arguments end at every possible place.
  const char* pieces[] = {"class ",       "PsSon ", "psname ", "12 ", "-7 ",
                          "99999999999 ", "\r\n",   "\t",      "x",   "\0"};
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int parts = static_cast<int>(next() % 12);
    for (int i = 0; i < parts; ++i) {
      if (next() % 3 == 0)
        text.push_back(static_cast<char>(next() >> 16));
      else
        text += pieces[next() % std::size(pieces)];
    }
    QCParamFile f;
    f.Parse(text);
    for (const auto& r : f.Retentions()) EXPECT_TRUE(r.code == 27 || r.code == 42) << text;
  }
}

}  // namespace qcparam_test
}  // namespace
