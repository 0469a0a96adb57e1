/*
 * Checks the table a child process prints, first whole, then with its output refused or cut off at
 * chosen places. Whole runs must match to the byte and end with status 0. For a cut-off run the
 * expected result is worked out from the point of failure: a byte count for file size limits, a
 * call number for injected write failures.
 */
#include <gtest/gtest.h>

#include <string>

#include "expected_table.h"
#include "program_paths.h"
#include "subprocess.h"
#include "write_model.h"

namespace {

TEST(Table, NormalRunPrintsTheTable) {
  expect_run(run_program(program), {expected_table(), "", 0}, "normal run");
}

TEST(Table, CommandLineIsNeverRead) {
  const std::vector<std::vector<std::string>> command_lines = {
      {"-h"}, {"--help", "x"}, {"*", "?", "[ab]"}, {""}, {std::string(10000, 'a')}};
  // The first argument also labels the run, so each list needs at least one element; the list
  // holding "" passes one empty argument, not none.
  for (const auto& args : command_lines) {
    run_options options;
    options.args = args;
    expect_run(run_program(program, options), {expected_table(), "", 0}, args[0]);
  }
}

TEST(Table, RedirectedToAFileLosesNothing) {
  run_options options;
  options.stdout_to = output_target::file;
  expect_run(run_program(program, options), {expected_table(), "", 0}, "file");
}

TEST(Table, OutputThatRefusesWrites) {
  const expected_run refused = {"", report("ADA.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1037"), 1};
  for (output_target target :
       {output_target::dev_full, output_target::closed, output_target::broken_pipe}) {
    run_options options;
    options.stdout_to = target;
    expect_run(run_program(program, options), refused, "target " + std::to_string(int(target)));
  }
}

TEST(Table, FileSizeLimit) {
  // Row 3 starts after the banner and two rows.
  const std::size_t row3 = 47 + 2 * 19;
  const struct {
    const char* where;
    std::size_t limit;
  } cases[] = {
      {"first byte", 0},
      {"inside the opening banner", 20},
      {"inside a row number", row3 + 2},
      {"at the start of a row", row3},
      {"inside the separator", row3 + 5},
      {"inside a value", row3 + 10},
      {"at a line end", row3 + 18},
      {"inside the closing banner", 474 - 47 + 10},
      {"at the closing banner's line end", 473},
      {"exactly the table", 474},
  };
  // A limit of 473 loses just the final line end, while 474 = 47 + 20 * 19 + 47 lets the whole
  // table through.
  for (const auto& c : cases) {
    run_options options;
    options.stdout_to = output_target::file;
    options.file_size_limit = static_cast<long long>(c.limit);
    expect_run(run_program(program, options), under_file_size_limit(c.limit), c.where);
  }
}

// Every output call of a run made to fail, once and from then on.
TEST(Table, AnomalyMatrix) {
  const int calls = static_cast<int>(normal_writes().size());
  ASSERT_EQ(calls, 82);
  // The extra round, k = 83, arms a failure for a call that the run should not reach, so the full
  // table is expected; it also checks that the program makes no more writes than the model's 82.
  for (int k = 1; k <= calls + 1; ++k) {
    for (bool persistent : {false, true}) {
      run_options options;
      options.env_set = {"ALEATAB_FAIL_WRITE=" + std::to_string(k),
                         std::string("ALEATAB_FAIL_PERSISTENT=") + (persistent ? "1" : "0")};
      const expected_run e = k > calls ? expected_run{expected_table(), "", 0}
                                       : after_failed_write(k, written_before(k), persistent);
      expect_run(run_program(anomaly_program, options), e,
                 "write " + std::to_string(k) + (persistent ? " from then on" : " once"));
    }
  }
}

}  // namespace
