#include "runtime/allocator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "error_matchers.h"
#include "faulty_clib.h"
#include "platform/platform.h"

namespace {

constexpr std::uint32_t unlimited = 0xFFFFFFFF;
constexpr std::uint32_t reserve = 4096;
const std::string refused = "STORAGE_ERROR : heap memory limit exceeded";
const std::string exhausted = "STORAGE_ERROR : heap exhausted";

TEST(HeapBudget, FromTheLimitValue) {
  const struct {
    const char* value;
    std::uint32_t budget;
  } cases[] = {
      {"0", 4096},
      {"", 4096},
      {"abc", 4096},  // no leading number
      {"-5", 4096},   // a negative limit counts as 0; -5 KiB + 4096 would wrap to 0xFFFFFC00
      {"-4", 4096},   // -4 KiB + 4096 would be 0, which means "not yet set"
      {"-99999999999999", 4096},
      {"1", 5120},
      {"4194299", 4294966272u},  // the largest limit that fits 32 bits
      {"4194300", unlimited},    // would wrap to 0: capped instead
      // 2^54 KiB: its bytes, 2^64, plus 4096 would wrap 64 bits to 4096.
      {"18014398509481984", unlimited},
      // More digits than 64 bits hold: 2^64 and 2^64 + 1 would wrap to 0 and 1 KiB.
      {"18446744073709551616", unlimited},
      {"18446744073709551617", unlimited},
      {"99999999999999999999999", unlimited},
      {"  \t12kb", 12 * 1024 + 4096},  // blanks before, text after, as atoi reads it
      {"+3", 3 * 1024 + 4096},
      {"- 3", 4096},
  };
  for (const auto& c : cases) EXPECT_EQ(budget_from_limit(c.value), c.budget) << c.value;
}

class Allocator : public ::testing::Test {
 protected:
  void SetUp() override { start_afresh(); }
  void TearDown() override { start_afresh(); }
  // As the program is loaded: the budget not set, the variable undefined, nothing made to fail.
  static void start_afresh() {
    allocator = {};
    unsetenv("VORK_MEMORY_LIMIT");
    faulty_clib::reset();
  }
  static void set_limit(const char* value) { setenv("VORK_MEMORY_LIMIT", value, 1); }
  static std::uint32_t budget() { return allocator.heap_budget; }
};

TEST_F(Allocator, UnlimitedWithoutTheVariable) {
  void* block = allocate(24);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(budget(), unlimited - platform::block_size(block));
  release(block);
  EXPECT_EQ(budget(), unlimited);
}

TEST_F(Allocator, LimitZeroRefusesTheFirstAllocation) {
  set_limit("0");
  EXPECT_EQ(raised_by([] { allocate(24); }), refused);
  EXPECT_EQ(faulty_clib::seen().mallocs, 0);
}

// Once set, the budget is not read again, even when a request does not fit it.
TEST_F(Allocator, LimitIsReadOnlyOnce) {
  set_limit("1");
  release(allocate(24));
  set_limit("8");
  EXPECT_EQ(raised_by([] { allocate(1024); }), refused);
}

// A request fits while the budget is larger than it plus 4096 bytes: exactly the room left is
// obtained, one byte more is refused. The first allocation compares with the budget it has just
// set; a later one with what earlier blocks left.
TEST_F(Allocator, RoomLeftAndOneByteMore) {
  const struct {
    const char* limit;  // nullptr: undefined
    std::uint32_t size;
    bool fits;
  } first_allocations[] = {
      {"1", 5120 - reserve - 1, true},
      {"1", 5120 - reserve, false},
      {"4194299", 4294966272u - reserve - 1, true},
      {"4194299", 4294966272u - reserve, false},
      {nullptr, unlimited - reserve - 1, true},
      {nullptr, unlimited - reserve, false},
      // Sizes whose sum with 4096 would wrap 32 bits to 0 and to 4094.
      {nullptr, 0xFFFFF000, false},
      {nullptr, 0xFFFFFFFE, false},
  };
  for (const auto& c : first_allocations) {
    start_afresh();
    if (c.limit != nullptr) set_limit(c.limit);
    // A request that passes the budget then fails in malloc, so no test takes gigabytes.
    faulty_clib::reset({.fail_malloc = 1});
    EXPECT_EQ(raised_by([&] { allocate(c.size); }), c.fits ? exhausted : refused)
        << (c.limit != nullptr ? c.limit : "undefined") << ", " << c.size << " bytes";
  }

  start_afresh();
  set_limit("8");
  void* first = allocate(100);
  const std::uint32_t room = budget() - reserve - 1;
  EXPECT_EQ(raised_by([&] { allocate(room + 1); }), refused);
  void* second = allocate(room);
  EXPECT_NE(second, nullptr);
  release(second);
  release(first);
  EXPECT_EQ(budget(), 8u * 1024 + reserve);
}

// 0 means "not yet set". A block that takes the whole budget left, or reports more than that,
// must not bring it back to 0, nor wrap it around: the limit would be read again, or vanish.
TEST_F(Allocator, BudgetIsNeverSetAgainAfterAnAllocation) {
  void* probe = std::malloc(24);
  const std::size_t usable = platform::block_size(probe);
  std::free(probe);
  for (unsigned long extra : {12288 - usable, 12288 - usable + 1000}) {
    start_afresh();
    set_limit("8");  // 12288 bytes
    faulty_clib::reset({.extra_size = extra});
    void* block = allocate(24);
    unsetenv("VORK_MEMORY_LIMIT");  // read again, it would give an unlimited budget
    EXPECT_EQ(raised_by([] { allocate(24); }), refused) << "block reported as " << usable + extra;
    faulty_clib::reset();
    release(block);
  }
}

TEST_F(Allocator, ReleaseNeverRaisesTheBudgetPastItsLargest) {
  void* block = allocate(24);
  faulty_clib::reset({.extra_size = 1000});  // the block now reports more than it took
  release(block);
  EXPECT_EQ(budget(), unlimited);
  release(nullptr);
  EXPECT_EQ(budget(), unlimited);
}

TEST_F(Allocator, RefusedRequests) {
  EXPECT_EQ(raised_by([] { allocate(0xFFFFFFFF); }), "STORAGE_ERROR : object too large");
  faulty_clib::reset({.fail_malloc = 1});
  EXPECT_EQ(raised_by([] { allocate(24); }), exhausted);
  void* empty = allocate(0);  // a block all the same
  EXPECT_NE(empty, nullptr);
  release(empty);
}

}  // namespace
