#include <gtest/gtest.h>

#include <string>

#include "expected_table.h"
#include "program_paths.h"
#include "subprocess.h"
#include "write_model.h"

namespace {

TEST(MemoryLimit, ValuesThatAllowTheRun) {
  const char* values[] = {"1",   "24", "4194299", "4194300", "99999999999999999999",
                          " 64", "+8", "16KiB"};
  for (const char* value : values) {
    run_options options;
    options.env_set = {std::string("VORK_MEMORY_LIMIT=") + value};
    const run_result r = run_program(program, options);
    EXPECT_EQ(r.out, expected_table()) << value;
    EXPECT_EQ(r.err, "") << value;
    EXPECT_EQ(r.exit_status, 0) << value;
  }
  run_options unset;
  unset.env_unset = {"VORK_MEMORY_LIMIT"};
  EXPECT_EQ(run_program(program, unset).out, expected_table());
}

TEST(MemoryLimit, ValuesThatRefuseTheStartUpAllocation) {
  const char* values[] = {"0", "", "abc", "-1", "-4194304", " ", "0x100"};
  for (const char* value : values) {
    run_options options;
    options.env_set = {std::string("VORK_MEMORY_LIMIT=") + value};
    const run_result r = run_program(program, options);
    EXPECT_EQ(r.out, "") << value;
    EXPECT_EQ(r.err, report("STORAGE_ERROR : heap memory limit exceeded")) << value;
    EXPECT_EQ(r.exit_status, 1) << value;
  }
}

TEST(StartUp, HeapExhaustedAtTheFirstAllocation) {
  run_options options;
  options.env_set = {"ALEATAB_FAIL_MALLOC=1"};
  const run_result r = run_program(anomaly_program, options);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, report("STORAGE_ERROR : heap exhausted"));
  EXPECT_EQ(r.exit_status, 1);
}

TEST(StartUp, FloatingPointModeIsResetBeforeTheDriver) {
  const run_result r = run_program(fixture("hostile_float"));
  EXPECT_EQ(r.out, expected_table());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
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
    const run_result r = run_program(fixture("report_cases"), options);
    EXPECT_EQ(r.out, c.out) << c.mode;
    EXPECT_EQ(r.err, "") << c.mode;
    EXPECT_EQ(r.exit_status, 0) << c.mode;
  }
}

}  // namespace
