// Whole parameter files read as nvt_edigeo reads them: accepted files and the messages of
// files with one defect.
#include <gtest/gtest.h>

#include "tests/session/par_run.h"

using partest::Format;
using partest::Load;
using partest::Message;

namespace {

TEST(ParLoad, MinimalAndRichFilesAreAcceptedInBothDirections) {
  for (const char* file : {"minimal.par", "rich.par"}) {
    for (const char* direction : {"AE", "EA"}) {
      partest::Run run = Load(partest::Fixture(file), direction);
      SCOPED_TRACE(std::string(file) + " " + direction);
      EXPECT_EQ(run.result, 0) << "status " << run.status;
      EXPECT_EQ(run.errors, std::vector<std::string>());
      EXPECT_EQ(run.results, Format({{"FP", 1, {}}}));
    }
  }
}

}  // namespace
