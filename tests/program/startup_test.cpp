/*
 * Runs programs as child processes under unusual start-up and end-of-run conditions, and compares
 * standard output, standard error and exit status with exact expectations. A run that gets through
 * start-up must give its full output and status 0. A refused or failed first allocation must leave
 * standard output empty, with one report and status 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "expected_table.h"
#include "program_paths.h"
#include "run_expectations.h"
#include "subprocess.h"

namespace {

TEST(MemoryLimit, ValuesThatAllowTheRun) {
  // 2^64 KiB and 2^54 KiB would wrap 64 bits to a budget of 4096 bytes: saturated instead.
  const char* values[] = {"1",
                          "24",
                          "4194299",
                          "4194300",
                          "99999999999999999999",
                          "18446744073709551616",
                          "18014398509481984",
                          " 64",
                          "+8",
                          "16KiB"};
  // 4194300 KiB is 4294963200 bytes, 4096 short of 2^32, so this value and 4194299 sit at the edge
  // of 32-bit sizes.
  for (const char* value : values) {
    run_options options;
    options.env_set = {std::string("VORK_MEMORY_LIMIT=") + value};
    expect_run(run_program(program, options), {expected_table(), "", 0}, value);
  }
  run_options unset;
  unset.env_unset = {"VORK_MEMORY_LIMIT"};
  expect_run(run_program(program, unset), {expected_table(), "", 0}, "undefined");
}

TEST(MemoryLimit, ValuesThatRefuseTheStartUpAllocation) {
  // The number is read in base 10: 0x100 counts as 0 and is refused, whereas 256 would be enough
  // to run, as 24 is above.
  const char* values[] = {"0", "", "abc", "-1", "-4194304", " ", "0x100"};
  for (const char* value : values) {
    run_options options;
    options.env_set = {std::string("VORK_MEMORY_LIMIT=") + value};
    expect_run(run_program(program, options),
               {"", report("STORAGE_ERROR : heap memory limit exceeded"), 1}, value);
  }
}

TEST(StartUp, HeapExhaustedAtTheFirstAllocation) {
  run_options options;
  options.env_set = {"ALEATAB_FAIL_MALLOC=1"};
  expect_run(run_program(anomaly_program, options),
             {"", report("STORAGE_ERROR : heap exhausted"), 1}, "first malloc fails");
}

TEST(StartUp, FloatingPointModeIsResetBeforeTheDriver) {
  const run_result run = run_program(fixture("hostile_float"));
  // Status 77 counts as a skip only with both streams empty; with any output it falls through to
  // the comparison and fails there.
  if (run.exit_status == 77 && run.out.empty() && run.err.empty()) {
    GTEST_SKIP() << "the program's C library has no floating-point mode but the one start-up sets";
  }
  expect_run(run, {expected_table(), "", 0}, "hostile unit");
}

TEST(EndOfRun, UnfinishedLinesGetOneLineEnd) {
  const struct {
    const char* mode;
    const char* out;
  } cases[] = {
      {"unfinished", "   5 - \n"},
      {"finalize_twice", "x\n"},  // the frame's own call finds the completion done
  };
  for (const auto& c : cases) {
    run_options options;
    options.args = {c.mode};
    expect_run(run_program(fixture("report_cases"), options), {c.out, "", 0}, c.mode);
  }
}

}  // namespace
