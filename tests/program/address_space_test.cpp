// The program under tight memory limits: an address-space limit (RLIMIT_AS), a data-size limit
// (RLIMIT_DATA), and a heap whose system calls are refused. Whatever the limit, a run that starts
// either prints the table or reports the refused start-up allocation; it never ends by a signal of
// its own making, nor hangs.
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <csignal>
#include <string>
#include <vector>

#include "expected_table.h"
#include "program_paths.h"
#include "run_expectations.h"
#include "seccomp_refusal.h"
#include "subprocess.h"

namespace {

// A sanitized program maps its shadow memory (terabytes of address space) and keeps a heap of its
// own: the limits here would be the sanitizer's.
bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  return false;
#endif
}

// What the start-up allocation, the run's one heap block, reports when malloc refuses it.
const std::string heap_report = report("STORAGE_ERROR : heap exhausted");

enum class outcome { table, exhausted, not_loaded, other };

// Below some limit the kernel cannot even load the program: exec fails past the point of no
// return, and the kernel ends the process by SIGSEGV before any of the program runs, with nothing
// written.
outcome outcome_of(const run_result& r) {
  if (r.hung) return outcome::other;
  if (r.exit_status == 0 && r.out == expected_table() && r.err.empty()) return outcome::table;
  if (r.exit_status == 1 && r.out.empty() && r.err == heap_report) return outcome::exhausted;
  if (r.signal == SIGSEGV && r.out.empty() && r.err.empty()) return outcome::not_loaded;
  return outcome::other;
}

struct limit_sweep {
  const char* option;  // prlimit's option for the limit
  long long low;       // bytes
  long long high;
};

// Every limit from where nothing can be loaded to where the table runs, a page apart: the window
// in which the program is loaded but its first heap block is refused is a few pages wide. Once
// the program has been loaded at one limit, it is loaded at every larger one.
TEST(AddressSpace, TightLimitsEndWithTheTableOrTheHeapReport) {
  if (sanitized()) GTEST_SKIP() << "the sanitizer's own memory";
  const limit_sweep sweeps[] = {
      {"--as", 64 * 1024, 2 * 1024 * 1024},
      {"--data", 16 * 1024, 1024 * 1024},
  };
  for (const limit_sweep& sweep : sweeps) {
    bool loaded = false;
    int tables = 0, reports = 0;
    for (long long limit = sweep.low; limit <= sweep.high; limit += 4096) {
      run_options options;
      options.launcher = {"prlimit", std::string(sweep.option) + "=" + std::to_string(limit)};
      const run_result r = run_program(program, options);
      const std::string what = std::string(sweep.option) + "=" + std::to_string(limit);
      const outcome o = outcome_of(r);
      if (o == outcome::not_loaded && !loaded) continue;
      loaded = true;
      tables += o == outcome::table;
      reports += o == outcome::exhausted;
      if (o == outcome::table || o == outcome::exhausted) continue;
      ADD_FAILURE() << what << ": status " << r.exit_status << ", signal " << r.signal
                    << (r.hung ? ", hung" : "") << "\nstdout: " << r.out << "\nstderr: " << r.err;
      break;
    }
    // The sweep reaches both ends: the refused block and the whole table.
    EXPECT_GT(reports, 0) << sweep.option;
    EXPECT_GT(tables, 0) << sweep.option;
  }
}

// A sandbox that refuses the heap's system calls: malloc has no memory to give.
TEST(AddressSpace, RefusedHeapCallsGiveTheHeapReport) {
  if (sanitized()) GTEST_SKIP() << "the sanitizer's own memory";
  if (!can_refuse_calls()) GTEST_SKIP() << "no system call can be refused here";
#ifdef SYS_mmap2
  const std::vector<std::string> mapping = {"mmap2"};
#else
  const std::vector<std::string> mapping = {"mmap"};
#endif
  std::vector<std::string> both = mapping;
  both.push_back("brk");
  for (const std::vector<std::string>& refused : {mapping, both}) {
    run_options options;
    options.refused_calls = refused;
    std::string what = "refused:";
    for (const std::string& call : refused) what += " " + call;
    expect_run(run_program(program, options), {"", heap_report, 1}, what);
  }
}

}  // namespace
