#include "imcod/convertworker.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "tests/imcod/tiffmake.h"

namespace {
namespace convertworker_test {

using namespace tiffmake;
using namespace std::chrono_literals;

namespace {

// A progress dialog that holds the worker at its first progress report until opened.
class GateDialog : public ConvertDialog {
 public:
  void SetTitle(const std::string& text) override { Record("title " + text); }
  void SetRange(int, int) override {}
  void SetPosition(int) override {
    std::unique_lock<std::mutex> hold(lock_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait_for(hold, 10s, [this] { return open_; });
  }
  void ShowOutOfMemory(std::uint64_t) override { Record("memory"); }
  void Complete(int result, const ConvertError& error) override {
    std::lock_guard<std::mutex> hold(lock_);
    calls_.push_back("complete " + std::to_string(result));
    error_ = error;
  }

  bool WaitUntilHeld() {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, 10s, [this] { return reached_; });
  }
  void Open() {
    std::lock_guard<std::mutex> hold(lock_);
    open_ = true;
    changed_.notify_all();
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
  }
  ConvertError Error() {
    std::lock_guard<std::mutex> hold(lock_);
    return error_;
  }

 private:
  void Record(const std::string& s) {
    std::lock_guard<std::mutex> hold(lock_);
    calls_.push_back(s);
  }
  std::mutex lock_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
  std::vector<std::string> calls_;
  ConvertError error_;
};

class ConvertWorker : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(work / "src.tif", StripImage(300, 200, 3, Pattern(300, 200, 3), 20));
    ConvertJob& job = ConvertWorkerJob();
    job.source = work / "src.tif";
    job.destination = work / "out.tif";
    job.tempDir = temp.path() + "/";
    job.lzw = 1;
  }
  void TearDown() override { ConvertWorkerWait(); }

  ScratchDir work;
  ScratchDir temp;
};

}  // namespace

TEST_F(ConvertWorker, RunsOneConversionAtATimeOnItsOwnCopyOfTheJob) {
  GateDialog dialog;
  ConvertWorkerJob().dialog = &dialog;
  ASSERT_TRUE(ConvertWorkerStart(ConvertWorkerJob()));
  ASSERT_TRUE(dialog.WaitUntilHeld());
  // The main dialog may refill the job, but no second worker starts while this one runs.
  ConvertWorkerJob().destination = work / "other.tif";
  EXPECT_TRUE(ConvertWorkerRunning());
  EXPECT_FALSE(ConvertWorkerStart(ConvertWorkerJob()));
  dialog.Open();
  ConvertWorkerWait();
  EXPECT_FALSE(ConvertWorkerRunning());
  EXPECT_EQ(dialog.Calls(),
            (std::vector<std::string>{"title " + (work / "src.tif"), "complete 0"}));
  EXPECT_TRUE(std::filesystem::exists(work / "out.tif"));
  EXPECT_FALSE(std::filesystem::exists(work / "other.tif"));

  GateDialog next;
  next.Open();
  ConvertWorkerJob().dialog = &next;
  ASSERT_TRUE(ConvertWorkerStart(ConvertWorkerJob()));
  ConvertWorkerWait();
  EXPECT_EQ(next.Calls().back(), "complete 0");
  EXPECT_TRUE(std::filesystem::exists(work / "other.tif"));
}

TEST_F(ConvertWorker, CancelEndsTheConversionWithNothingWritten) {
  GateDialog dialog;
  ConvertWorkerJob().dialog = &dialog;
  ConvertSetCancel(1);  // a start clears a flag left from before
  ASSERT_TRUE(ConvertWorkerStart(ConvertWorkerJob()));
  ASSERT_TRUE(dialog.WaitUntilHeld());
  ConvertWorkerCancel();
  dialog.Open();
  ConvertWorkerWait();
  EXPECT_EQ(dialog.Calls().back(), "complete -2");
  EXPECT_EQ(work.Entries(), std::vector<std::string>{"src.tif"});
  EXPECT_TRUE(temp.Entries().empty());
}

TEST_F(ConvertWorker, ReportsAFailedConversion) {
  GateDialog dialog;
  dialog.Open();
  ConvertWorkerJob().dialog = &dialog;
  ConvertWorkerJob().source = work / "missing.tif";
  ASSERT_TRUE(ConvertWorkerStart(ConvertWorkerJob()));
  ConvertWorkerWait();
  EXPECT_EQ(dialog.Calls(),
            (std::vector<std::string>{"title " + (work / "missing.tif"), "complete -1"}));
  const ConvertError error = dialog.Error();
  EXPECT_EQ(error.cause, ConvertCause::kUnreadableSource);
  EXPECT_EQ(error.file, work / "missing.tif");
  EXPECT_EQ(error.systemError, ENOENT);
}

}  // namespace convertworker_test
}  // namespace
