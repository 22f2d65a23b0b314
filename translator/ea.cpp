// The EDIGeO to FED driver: seven stages in a fixed order, a progress message after each one
// that succeeds, a stage message in both logs for the first one that fails. A run that went
// through but left something out says how much, and does not count as a success.
#include "translator/translator.h"

#include "session/session.h"
#include "translator/ae.h"
#include "translator/eadesc.h"
#include "translator/eascd.h"
#include "translator/eastate.h"
#include "translator/easplit.h"
#include "translator/eawrite.h"

namespace {

struct Stage {
  int (*run)();
  int done;    // "EA" message to the result log on success, 0 for none
  int failed;  // "EA" message to both logs on failure, 0 for none
};

constexpr Stage kStages[] = {
    {EaReadThf, 0, 2}, {EaReadGen, 1, 2},        {EaCheckSideFiles, 0, 0}, {EaReadDic, 3, 4},
    {EaReadScd, 5, 6}, {EaCheckModelRefs, 0, 0}, {EaSplitVec, 7, 8},       {EaWriteFed, 9, 10},
};

}  // namespace

int EaTranslate() {
  for (const Stage& stage : kStages) {
    const int result = stage.run();
    if (result != 0) {
      if (stage.failed != 0) {
        SesLogError("EA", stage.failed);
        SesLogResult("EA", stage.failed);
      }
      return result;
    }
    if (stage.done != 0) SesLogResult("EA", stage.done);
  }
  AeReportCounts();
  const EaState& state = EaTheState();
  const bool whole =
      state.omittedObjects == 0 && state.omittedRelations == 0 && state.foreignBlocks == 0;
  if (whole && state.omittedValues == 0 && state.repeatedBlocks == 0) return 0;
  if (!whole) {
    const std::vector<std::string> counts = {std::to_string(state.omittedObjects),
                                             std::to_string(state.omittedRelations),
                                             std::to_string(state.foreignBlocks)};
    SesLogError("EA", 17, counts);
    SesLogResult("EA", 17, counts);
  }
  if (state.omittedValues > 0) {
    SesLogError("EA", 18, {std::to_string(state.omittedValues)});
    SesLogResult("EA", 18, {std::to_string(state.omittedValues)});
  }
  if (state.repeatedBlocks > 0) {
    SesLogError("EA", 19, {std::to_string(state.repeatedBlocks)});
    SesLogResult("EA", 19, {std::to_string(state.repeatedBlocks)});
  }
  return kEaIncomplete;
}
