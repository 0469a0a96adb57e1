#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "error_matchers.h"
#include "faulty_clib.h"
#include "runtime/allocator.h"
#include "runtime/startup.h"
#include "runtime/termination.h"

namespace {

std::string log;

const channel_steps logged_steps = {
    [] { log += "controller "; },
    [] { log += "cleanup "; },
    [] { log += "prepare "; },
};

// As the program is loaded, but with the filter's step marked done, so that this test process
// keeps its own handling of faults.
class InitializeRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    start_afresh();
    start_up.done.filter_installed = true;
  }
  void TearDown() override {
    release(start_up.propagation_state);  // the start-up block, which a run keeps to its end
    start_afresh();
    unsetenv("VORK_MEMORY_LIMIT");
  }
  static void start_afresh() {
    log.clear();
    start_up = {};
    termination = {};
    allocator = {};
    faulty_clib::reset();
  }
};

TEST_F(InitializeRuntime, EachStepOnceInItsOrder) {
  initialize_runtime(logged_steps);
  EXPECT_EQ(log, "prepare ");
  EXPECT_EQ(faulty_clib::seen().mallocs, 1);  // the first allocation of the run
  EXPECT_NE(allocator.heap_budget, 0u);
  initialize_runtime(logged_steps);  // every step is done: nothing runs again
  EXPECT_EQ(log, "prepare ");
  EXPECT_EQ(faulty_clib::seen().mallocs, 1);
  // The hook is set, and the end-of-run list holds the two entries, the latest first.
  finalize_runtime();
  EXPECT_EQ(log, "prepare cleanup controller ");
}

// A refused start-up allocation leaves the later steps undone and the hook unset, so the end of
// the run has nothing to complete.
TEST_F(InitializeRuntime, RefusedAllocationStopsTheSteps) {
  setenv("VORK_MEMORY_LIMIT", "0", 1);
  EXPECT_EQ(raised_by([] { initialize_runtime(logged_steps); }),
            "STORAGE_ERROR : heap memory limit exceeded");
  EXPECT_EQ(log, "");
  finalize_runtime();
  EXPECT_EQ(log, "");
}

}  // namespace
