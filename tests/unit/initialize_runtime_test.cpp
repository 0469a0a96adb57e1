#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "clib/clib.h"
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

// The limit is read as atoi reads it: any of the blanks that isspace knows, carriage return, form
// feed and vertical tab among them, may come before the number, and nothing else may. Each byte
// before an 8: after a blank or the plus sign the number is 8, so the budget is 8 KiB and 4096
// bytes (less the start-up block, once it is taken); after a digit d it is d8; after the minus
// sign -8, and after any other byte there is none: both refuse the start-up allocation.
TEST_F(InitializeRuntime, TheLimitIsReadAsAtoiReadsIt) {
  const std::string blanks = " \t\n\v\f\r";
  std::vector<std::string> values = {blanks + "8", "\r\n8", "\f+8", "\v\v-8"};
  for (int byte = 1; byte < 256; ++byte)
    values.emplace_back(std::string{static_cast<char>(byte), '8'});
  for (const std::string& value : values) {
    const std::string number = value.substr(value.find_first_not_of(blanks));
    int kib = 0;
    if (number == "8" || number == "+8") kib = 8;
    if (number == "-8") kib = -8;
    if (number.size() == 2 && number[0] >= '0' && number[0] <= '9') kib = std::stoi(number);
    std::string what = "the limit";
    for (const char c : value)
      what.append(" ").append(std::to_string(static_cast<unsigned char>(c)));
    ASSERT_EQ(std::atoi(value.c_str()), kib) << what << ", by the C library's atoi";

    start_afresh();
    start_up.done.filter_installed = true;
    setenv("VORK_MEMORY_LIMIT", value.c_str(), 1);
    const std::string raised = raised_by([] { initialize_runtime(logged_steps); });
    if (kib <= 0) {
      EXPECT_EQ(raised, "STORAGE_ERROR : heap memory limit exceeded") << what;
      continue;
    }
    EXPECT_EQ(raised, "nothing raised") << what;
    EXPECT_EQ(allocator.heap_budget + clib::msize(start_up.propagation_state),
              static_cast<std::size_t>(kib) * 1024 + 4096)
        << what;
    release(start_up.propagation_state);
    start_up.propagation_state = nullptr;
  }
}

}  // namespace
