// Whole parameter files read as nvt_edigeo reads them: accepted files and the messages of
// files with one defect.
#include <gtest/gtest.h>

#include "tests/session/par_run.h"

using partest::Format;
using partest::Load;
using partest::Message;

namespace {

TEST(ParLoad, MinimalFileIsAcceptedInBothDirections) {
  for (const char* direction : {"AE", "EA"}) {
    partest::Run run = Load(partest::Fixture("minimal.par"), direction);
    EXPECT_EQ(run.result, 0) << direction << " status " << run.status;
    EXPECT_EQ(run.errors, std::vector<std::string>()) << direction;
    EXPECT_EQ(run.results, Format({{"FP", 1, {}}})) << direction;
  }
}

}  // namespace
