#include "parallel_check.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Confines the calling thread to one core of its mask, as `taskset -c` would the process, and
// gives the old mask back at the end.
class OneCore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = 0;
    while (!CPU_ISSET(first, &saved)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  }
  void TearDown() override { sched_setaffinity(0, sizeof saved, &saved); }
  cpu_set_t saved;
};

TEST_F(OneCore, UsableCoresFollowTheAffinityMask) {
  EXPECT_EQ(usable_cores(), 1u);
}

// Threads inherit the mask, so a check confined to one core runs one worker: every slice is
// checked by the same thread. Each slice waits a little, so that any other worker there was
// would get slices too.
TEST_F(OneCore, OneWorkerOnOneCore) {
  std::mutex hold;
  std::set<std::thread::id> seen;
  std::atomic<std::uint64_t> cases{0};
  const check_tally t = check_in_parallel(0, 1000, 10, [&](std::uint64_t from, std::uint64_t to) {
    cases += to - from;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::lock_guard<std::mutex> lock(hold);
    seen.insert(std::this_thread::get_id());
    return check_tally{};
  });
  EXPECT_EQ(t.failures, 0u);
  EXPECT_EQ(cases.load(), 1000u);
  EXPECT_EQ(seen.size(), 1u);
}

TEST(ParallelCheck, UsableCoresAreThoseOfTheMask) {
  cpu_set_t mask;
  ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
  EXPECT_EQ(usable_cores(), static_cast<unsigned>(CPU_COUNT(&mask)));
}

}  // namespace
