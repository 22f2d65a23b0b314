// The thread wrapper: states, start with and without waiting, stop callbacks, restart.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "cache/qcthread.h"

namespace {
namespace qcthread_test {

namespace {

using namespace std::chrono_literals;

// A job that runs until its stop callback releases it.
struct Job {
  std::atomic<bool> release{false};
  std::atomic<int> starts{0};
  std::atomic<int> stops{0};
  int result = 0;

  static int Run(void* argument) {
    auto* job = static_cast<Job*>(argument);
    ++job->starts;
    // Bounded, so that a broken stop fails the test instead of hanging it.
    for (int i = 0; i < 1000 && !job->release; ++i) std::this_thread::sleep_for(5ms);
    return job->result;
  }
  static int Quick(void* argument) {
    ++static_cast<Job*>(argument)->starts;
    return 5;
  }
  static int Release(void* argument) {
    auto* job = static_cast<Job*>(argument);
    ++job->stops;
    job->release = true;
    return 0;
  }
};

TEST(QCThread, StartWithWaitReturnsOnceTheThreadRuns) {
  Job job;
  job.result = 17;
  QCThread thread(&Job::Run, &Job::Release, &job);
  EXPECT_EQ(thread.State(), QCThread::kIdle);
  EXPECT_EQ(thread.StartEventName(), "");
  EXPECT_EQ(thread.Start(1), 1);
  EXPECT_EQ(thread.State(), QCThread::kRunning);
  EXPECT_EQ(thread.StartEventName(), "QCTHREAD_STARTING_" + std::to_string(thread.Number()));
  thread.Stop(1);
  EXPECT_EQ(thread.State(), QCThread::kEnded);
  EXPECT_EQ(thread.Result(), 17);
  EXPECT_EQ(job.starts, 1);
  // Once from the stop, once more as the thread ends.
  EXPECT_EQ(job.stops, 2);
}

TEST(QCThread, ThreadThatEndsAtOnceStillCountsAsStarted) {
  Job job;
  QCThread thread(&Job::Quick, nullptr, &job);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(thread.Start(1), 1) << i;
    thread.Stop(1);
    EXPECT_EQ(thread.State(), QCThread::kEnded);
    EXPECT_EQ(thread.Result(), 5);
  }
  EXPECT_EQ(job.starts, 50);
}

TEST(QCThread, StartWithoutWaitReturnsZeroAndRunsAnyway) {
  Job job;
  QCThread thread(&Job::Run, &Job::Release, &job);
  EXPECT_EQ(thread.Start(0), 0);
  for (int i = 0; i < 400 && job.starts == 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(job.starts, 1);
  thread.Stop(1);
  EXPECT_EQ(thread.State(), QCThread::kEnded);
}

TEST(QCThread, StartingARunningThreadStopsItFirst) {
  Job job;
  QCThread thread(&Job::Run, &Job::Release, &job);
  ASSERT_EQ(thread.Start(1), 1);
  EXPECT_EQ(thread.Start(1), 1);
  EXPECT_GE(job.stops, 1);
  thread.Stop(1);
  EXPECT_EQ(thread.State(), QCThread::kEnded);
  EXPECT_EQ(job.starts, 2);
}

TEST(QCThread, StopOfAThreadNeverStartedDoesNothing) {
  Job job;
  {
    QCThread thread(&Job::Run, &Job::Release, &job);
    thread.Stop(1);
    EXPECT_EQ(thread.State(), QCThread::kIdle);
  }
  EXPECT_EQ(job.stops, 0);
}

TEST(QCThread, NumbersFollowEachOtherAcrossThreads) {
  constexpr int kThreads = 8;
  std::atomic<int> numbers[kThreads];
  std::vector<std::thread> makers;
  for (int t = 0; t < kThreads; ++t)
    makers.emplace_back([&numbers, t] {
      QCThread made(nullptr, nullptr, nullptr);
      numbers[t] = made.Number();
    });
  for (std::thread& m : makers) m.join();
  std::vector<int> sorted;
  for (auto& n : numbers) sorted.push_back(n);
  std::sort(sorted.begin(), sorted.end());
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(sorted[t], sorted[t - 1] + 1);
  QCThread after(nullptr, nullptr, nullptr);
  EXPECT_GT(after.Number(), sorted.back());
}

}  // namespace

}  // namespace qcthread_test
}  // namespace
