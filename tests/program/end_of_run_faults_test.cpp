// A run whose report follows three processor faults: one in the driver, then one in each of two
// end-of-run entries, each left by the raise of the fault filter. The completion's rule makes the
// first entry's error a program error with its message, the channels' clean-up still ends the
// unfinished row, and the run ends with that report and status 1.
#include <gtest/gtest.h>

#include <string>

#include "emulator_defects.h"
#include "program_paths.h"
#include "run_expectations.h"
#include "subprocess.h"

namespace {

TEST(EndOfRunFaults, ThreeFaultsBeforeTheReportStillEndWithIt) {
  const std::string access = "EXCEPTION_ACCESS_VIOLATION";
  const std::string overflow = "stack overflow (or erroneous memory access)";
  // The same signal three times, then stack overflows, which need the fault stack each time, and
  // the compiler's trap among them (or, where the emulator cannot run it, what stands in for it).
  const char* trap = trap_case();
  const struct {
    const char* driver;
    const char* first_entry;
    const char* second_entry;
    std::string message;
  } cases[] = {
      {"null", "null", "null", access},
      {"stack", "page_above_readable", "stack", overflow},
      {trap, "stack", trap, overflow},
      {"page_above_unreadable", trap, "stack", "unhandled signal"},
  };
  for (const auto& c : cases) {
    run_options options;
    options.args = {c.driver, c.first_entry, c.second_entry};
    const std::string what = std::string(c.driver) + ", " + c.first_entry + ", " + c.second_entry;
    expect_run(run_program(fixture("end_of_run_faults"), options),
               {"   7 - \n", report("PROGRAM_ERROR : " + c.message), 1}, what);
  }
}

}  // namespace
