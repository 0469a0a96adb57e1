/*
 * Checks the list of actions run when the program ends: their order, what becomes of an error one
 * raises, the list's capacity, and the hook through which finalize_runtime reaches them. The
 * actions append letters to the shared log, so one string shows which ran and in what order. The
 * fixture resets log and termination before each test.
 */
#include "runtime/termination.h"

#include <gtest/gtest.h>

#include <string>

#include "error_matchers.h"

namespace {

std::string log;

class EndOfRun : public ::testing::Test {
 protected:
  // As start-up leaves it: the hook set, the list empty.
  void SetUp() override {
    log.clear();
    termination = {};
    termination.end_of_run_hook = finalize_end_of_run_list;
  }
  void TearDown() override { termination = {}; }
};

TEST_F(EndOfRun, MostRecentFirstAndOnlyOnce) {
  add_to_end_of_run_list([] { log += "a"; });
  add_to_end_of_run_list([] { log += "b"; });
  finalize_runtime();
  EXPECT_EQ(log, "ba");
  add_to_end_of_run_list([] { log += "c"; });
  finalize_runtime();  // a second call does nothing
  EXPECT_EQ(log, "ba");
}

TEST_F(EndOfRun, FirstErrorBecomesProgramErrorWithItsMessage) {
  add_to_end_of_run_list([] { log += "a"; });
  add_to_end_of_run_list([] {
    log += "b";
    raise_exception(storage_error, "second error, ignored");
  });
  // Added last, so it runs first: its error is the one kept, and the storage_error that b raises
  // later is dropped.
  add_to_end_of_run_list([] {
    log += "c";
    raise_exception(device_error, "a-textio:1110");
  });
  EXPECT_EQ(raised_by(finalize_runtime), "PROGRAM_ERROR : a-textio:1110");
  EXPECT_EQ(log, "cba");  // the entries after the failing one still ran
}

TEST_F(EndOfRun, ErrorWithoutMessageIsNamed) {
  add_to_end_of_run_list([] { raise_exception(device_error, ""); });
  EXPECT_EQ(raised_by(finalize_runtime),
            "PROGRAM_ERROR : exception ADA.IO_EXCEPTIONS.DEVICE_ERROR raised during finalization");
}

TEST_F(EndOfRun, ListHoldsItsCapacityAndNoMore) {
  for (int k = 0; k < end_of_run_capacity; ++k) add_to_end_of_run_list([] { log += "a"; });
  // The refused entry is not stored: no b reaches log below.
  EXPECT_EQ(raised_by([] { add_to_end_of_run_list([] { log += "b"; }); }),
            "PROGRAM_ERROR : end-of-run list full");
  finalize_runtime();
  EXPECT_EQ(log, std::string(end_of_run_capacity, 'a'));
}

TEST_F(EndOfRun, NothingToDoBeforeTheHookIsSet) {
  termination.end_of_run_hook = nullptr;
  add_to_end_of_run_list([] { log += "a"; });
  finalize_runtime();
  EXPECT_EQ(log, "");
  // The entry is still listed, because finalize_runtime without a hook left it unrun.
  finalize_end_of_run_list();
  EXPECT_EQ(log, "a");
}

}  // namespace
