#include "imcod/tilepool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

namespace {
namespace tilepool_test {

TEST(TilePool, EveryIndexRunsOnceInEveryRound) {
  for (int helpers : {0, 1, 3}) {
    TilePool pool(helpers);
    EXPECT_EQ(pool.threads(), helpers + 1);
    for (int round = 0; round < 50; ++round) {
      for (int n : {0, 1, 2, 7, 64}) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(n));
        const std::function<void(int)> count = [&](int i) { ++runs[static_cast<std::size_t>(i)]; };
        pool.Run(n, count);
        for (int i = 0; i < n; ++i)
          ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << helpers << " " << n << " " << i;
      }
    }
  }
}

TEST(TilePool, StartedRoundsRunBesideTheCallersOwnWork) {
  for (int helpers : {0, 1, 3}) {
    TilePool pool(helpers);
    for (int round = 0; round < 50; ++round) {
      const int n = round % 9;
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(n));
      const std::function<void(int)> count = [&](int i) { ++runs[static_cast<std::size_t>(i)]; };
      pool.Start(n, count);
      int own = 0;
      for (int i = 0; i < 1000; ++i) own += i;
      pool.Finish();
      EXPECT_EQ(own, 499500);
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << helpers << " " << n << " " << i;
    }
  }
}

}  // namespace tilepool_test
}  // namespace
