// Large parameter files: every item of a file of tens of thousands of items is found, checked
// and kept in order, in time that grows with the file, not with its square.
#include <gtest/gtest.h>

#include <ctime>

#include "session/parbuild.h"
#include "tests/session/par_run.h"
#include "tests/session/par_scale.h"

namespace {
namespace par_scale_test {

namespace {

template <typename List>
bool NamesAscend(const List& list) {
  const std::string* last = nullptr;
  for (const auto& entry : list) {
    if (last != nullptr && ParCompareNames(*last, entry.name) >= 0) return false;
    last = &entry.name;
  }
  return true;
}

TEST(ParScale, SmallGeneratedFilesAreAcceptedInBothDirections) {
  for (const char* direction : {"AE", "EA"}) {
    for (const std::string& text : {parscale::File(40), parscale::CompoFile(40)}) {
      partest::Run run = partest::Load(text, direction);
      SCOPED_TRACE(direction);
      EXPECT_EQ(run.result, 0) << "status " << run.status;
      EXPECT_EQ(run.errors, std::vector<std::string>());
    }
  }
}

// 40,000 items: with look-ups and duplicate checks that walk the lists, this load took 35 s of
// processor time under the sanitizers, against 3 s once they were indexed. Processor time, not
// elapsed time, so that a busy machine does not fail the test.
TEST(ParScale, FortyThousandItemsLoadAndStayOrdered) {
  const long units = 40000 / parscale::kItemsPerUnit + 1;
  const std::string text = parscale::File(units);
  ASSERT_TRUE(partest::SetDirection("AE"));
  const std::clock_t start = std::clock();
  ASSERT_EQ(partest::LoadHere(text), 0);
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_LT(seconds, 20.0);

  const ParModel& model = ParTheModel();
  EXPECT_EQ(model.donnees.size(), static_cast<size_t>(units));
  EXPECT_EQ(model.compos.size(), static_cast<size_t>(2 * units));
  EXPECT_EQ(model.objets.size(), static_cast<size_t>(2 * units));
  EXPECT_EQ(model.equivCos.size(), static_cast<size_t>(2 * units));
  EXPECT_EQ(model.equivRrs.size(), static_cast<size_t>(2 * units));
  EXPECT_TRUE(NamesAscend(model.donnees));
  EXPECT_TRUE(NamesAscend(model.relas));
  EXPECT_TRUE(NamesAscend(model.objets));
  EXPECT_TRUE(NamesAscend(model.attris));
  EXPECT_TRUE(NamesAscend(model.qualis));
  EXPECT_TRUE(NamesAscend(model.relses));
  EXPECT_TRUE(NamesAscend(model.relcos));
  // Each correspondence points at the component and object its names give.
  for (const ParEquivCo& co : model.equivCos) {
    ASSERT_NE(co.compo, nullptr);
    ASSERT_NE(co.objet, nullptr);
    EXPECT_EQ(co.compo->code, co.compoCode);
    EXPECT_EQ(co.objet->name, co.objetName);
  }
}

// One component of 10,000 data and one EQUIV_CO of 10,000 correspondences. With each
// correspondence compared with every later one and the data found by walking the component,
// the load was quadratic: under the sanitizers 8,000 took 37 s of processor time and 16,000
// took 211 s; indexed, 10,000 take about 2 s. The bound lies between the two.
TEST(ParScale, TenThousandCorrespondencesInOneItemLoad) {
  constexpr long kCount = 10000;
  const std::string text = parscale::CompoFile(kCount);
  ASSERT_TRUE(partest::SetDirection("AE"));
  const std::clock_t start = std::clock();
  ASSERT_EQ(partest::LoadHere(text), 0);
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_LT(seconds, 20.0);

  ParModel& model = ParTheModel();
  ASSERT_EQ(model.equivCos.size(), 1u);
  const ParEquivCo& co = model.equivCos.front();
  ASSERT_EQ(co.attrs.size(), static_cast<size_t>(kCount));
  // In key order, each pointing at the data and attribute its names give.
  const ParEquivCoAttr* last = nullptr;
  for (const ParEquivCoAttr& a : co.attrs) {
    if (last != nullptr) {
      ASSERT_LT(ParCompareKeys(last->dataName, last->attrName, a.dataName, a.attrName), 0);
    }
    ASSERT_NE(a.data, nullptr);
    ASSERT_NE(a.attribute, nullptr);
    ASSERT_EQ(a.data->name, a.dataName);
    ASSERT_EQ(a.attribute->name, a.attrName);
    last = &a;
  }
  EXPECT_EQ(ParFindCompo("ROUTE", model.compos)->data.size(), static_cast<size_t>(kCount));
}

}  // namespace

}  // namespace par_scale_test
}  // namespace
