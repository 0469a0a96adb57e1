#include "runtime/allocator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>

#include "error_matchers.h"
#include "faulty_clib.h"

namespace {

TEST(HeapBudget, FromTheLimitValue) {
  const struct {
    const char* value;
    std::uint32_t budget;
  } cases[] = {
      {"0", 4096},
      {"", 4096},
      {"abc", 4096},  // no leading number
      {"-5", 4096},   // a negative limit counts as 0
      {"-99999999999999", 4096},
      {"1", 5120},
      {"4194299", 4294966272u},  // the largest limit that fits 32 bits
      {"4194300", 0xFFFFFFFF},   // would wrap to 0: capped instead
      {"99999999999999999999999", 0xFFFFFFFF},
      {"  \t12kb", 12 * 1024 + 4096},  // blanks before, text after, as atoi reads it
      {"+3", 3 * 1024 + 4096},
      {"- 3", 4096},
  };
  for (const auto& c : cases) EXPECT_EQ(budget_from_limit(c.value), c.budget) << c.value;
}

class Allocator : public ::testing::Test {
 protected:
  void SetUp() override {
    heap_budget = 0;
    unsetenv("VORK_MEMORY_LIMIT");
    faulty_clib::reset();
  }
  void TearDown() override {
    unsetenv("VORK_MEMORY_LIMIT");
    heap_budget = 0;
    faulty_clib::reset();
  }
};

TEST_F(Allocator, UnlimitedWithoutTheVariable) {
  unsetenv("VORK_MEMORY_LIMIT");
  void* block = allocate(24);
  ASSERT_NE(block, nullptr);
  const std::uint32_t after = heap_budget;
  EXPECT_LT(after, 0xFFFFFFFFu);
  EXPECT_GE(after, 0xFFFFFFFFu - 64);
  release(block);
  EXPECT_EQ(heap_budget, 0xFFFFFFFFu);
}

TEST_F(Allocator, LimitZeroRefusesTheFirstAllocation) {
  setenv("VORK_MEMORY_LIMIT", "0", 1);
  EXPECT_EQ(raised_by([] { allocate(24); }), "STORAGE_ERROR : heap memory limit exceeded");
  EXPECT_EQ(faulty_clib::seen().mallocs, 0);
}

TEST_F(Allocator, LimitIsReadOnlyOnce) {
  setenv("VORK_MEMORY_LIMIT", "1", 1);
  release(allocate(24));
  EXPECT_EQ(heap_budget, 5120u);
  setenv("VORK_MEMORY_LIMIT", "0", 1);
  release(allocate(24));  // the budget is set: the variable is not read again
  EXPECT_EQ(raised_by([] { allocate(1024); }), "STORAGE_ERROR : heap memory limit exceeded");
}

TEST_F(Allocator, BudgetIsSpentAndGivenBack) {
  setenv("VORK_MEMORY_LIMIT", "8", 1);  // 8 KiB + 4096
  void* a = allocate(4000);
  ASSERT_NE(a, nullptr);
  EXPECT_LE(heap_budget, 8192u + 4096 - 4000);
  EXPECT_EQ(raised_by([] { allocate(4200); }), "STORAGE_ERROR : heap memory limit exceeded");
  release(a);
  EXPECT_EQ(heap_budget, 8192u + 4096);
  release(nullptr);
  EXPECT_EQ(heap_budget, 8192u + 4096);
  void* b = allocate(4200);
  release(b);
}

TEST_F(Allocator, RefusedRequests) {
  EXPECT_EQ(raised_by([] { allocate(0xFFFFFFFF); }), "STORAGE_ERROR : object too large");
  EXPECT_EQ(raised_by([] { allocate(0xFFFFF000); }), "STORAGE_ERROR : heap memory limit exceeded");
  faulty_clib::reset({.fail_malloc = 1});
  EXPECT_EQ(raised_by([] { allocate(24); }), "STORAGE_ERROR : heap exhausted");
  void* empty = allocate(0);  // a block all the same
  EXPECT_NE(empty, nullptr);
  release(empty);
}

}  // namespace
