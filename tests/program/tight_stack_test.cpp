// A stack a few pages deep, with address randomisation off so that each run is the same run: the
// size of the environment moves where the stack starts, and so how much of it the run has left.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>

#include "expected_table.h"
#include "program_paths.h"
#include "run_expectations.h"
#include "subprocess.h"

namespace {

// The first error's raise, the completion and the C library's exit processing each run out of
// stack for some size of the environment. Whatever was interrupted, the run ends with its report
// and status 1.
TEST(TightStack, EveryErrorEndsWithItsReportAndStatusOne) {
#if defined(__SANITIZE_ADDRESS__)
  // A sanitized program's frames are the sanitizer's, several times the product's: where its
  // stack runs out, and how narrow the window of an overflow after the filter is, says nothing
  // of the product's.
  GTEST_SKIP() << "the sanitizer's own frames";
#endif
  const std::string failed_write = report("ADA.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1037");
  const std::string overflow =
      report("STORAGE_ERROR : stack overflow (or erroneous memory access)");
  // The stack ran out in the end-of-run completion that the report path runs first: its error
  // becomes a program error with the same message.
  const std::string overflow_in_completion =
      report("PROGRAM_ERROR : stack overflow (or erroneous memory access)");
  std::map<std::string, int> seen;
  // Every 16 bytes, and every 2 over the last KiB or two, where the environment leaves the run
  // less stack than its own frames need: those are under two KiB deep.
  for (std::size_t size = 0; size <= 16128; size += size < 14000 ? 16 : 2) {
    run_options options;
    options.empty_environment = true;
    options.env_set = {"BIG=" + std::string(size, 'x')};
    options.stack_limit = 16384;
    options.fixed_addresses = true;
    options.stdout_to = output_target::dev_full;
    const run_result r = run_program(program, options);
    const std::string what = "environment of " + std::to_string(size) + " bytes";
    ASSERT_FALSE(r.hung) << what;
    if (r.signal == SIGSEGV && r.err.empty()) {
      // The stack ran out in the C library's start-up, before main installed the filter: the
      // operating system's default handling, as for every fault before that point.
      ++seen["unreported, before the filter"];
      continue;
    }
    EXPECT_EQ(r.signal, 0) << what;
    EXPECT_EQ(r.exit_status, 1) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_TRUE(r.err == failed_write || r.err == overflow || r.err == overflow_in_completion)
        << what << ": " << r.err;
    ++seen[r.err == failed_write             ? "failed write"
           : r.err == overflow               ? "stack overflow"
           : r.err == overflow_in_completion ? "stack overflow in the completion"
                                             : r.err];
  }
  std::string counts;
  for (const auto& [what, count] : seen) counts += what + ": " + std::to_string(count) + "; ";
  // The sweep reaches both reports, the stack overflow from many places.
  EXPECT_GT(seen["failed write"], 0) << counts;
  EXPECT_GT(seen["stack overflow"], 50) << counts;
  std::printf("%s\n", counts.c_str());
}

// How deep the table's run takes the stack. With address randomisation off, a new program's stack
// starts with the same bytes for the same strings: the environment, the arguments and the
// program's path, which the kernel holds twice (as argument 0 and as the name it ran). Under a
// stack limit of L, the whole table comes out whenever those strings take up to L - 2 KiB: the
// kernel's vector and pointers, the start-up and the deepest frames of the run fit in the rest. A
// run a page deeper, or a few frames deeper, fails here at the largest environments.
TEST(TightStack, TheWholeTableComesOutWithAnEnvironmentOfUpToTheLimitLessTwoKiB) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own frames";
#endif
  const std::size_t path_strings = 2 * (program.size() + 1);
  const std::size_t variable_strings = std::string("BIG=").size() + 1;
  for (const std::size_t kib : {12u, 16u, 20u, 24u}) {
    const std::size_t limit = kib * 1024;
    const std::size_t largest = limit - 2048 - path_strings - variable_strings;
    // Every 33 bytes, which passes through every alignment the kernel gives the strings, then
    // every byte over the last 64.
    for (std::size_t size = 0; size <= largest; size += largest - size > 64 ? 33 : 1) {
      run_options options;
      options.empty_environment = true;
      options.env_set = {"BIG=" + std::string(size, 'x')};
      options.stack_limit = static_cast<long long>(limit);
      options.fixed_addresses = true;
      const std::string what = "a stack limit of " + std::to_string(kib) +
                               " KiB, the variable's value " + std::to_string(size) + " bytes";
      const run_result r = run_program(program, options);
      ASSERT_EQ(r.signal, 0) << what;
      ASSERT_EQ(r.out, expected_table()) << what;
      ASSERT_EQ(r.err, "") << what;
      ASSERT_EQ(r.exit_status, 0) << what;
    }
  }
}

}  // namespace
