#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "emulator_defects.h"
#include "expected_table.h"
#include "program_paths.h"
#include "run_expectations.h"
#include "subprocess.h"

namespace {

struct report_case {
  const char* mode;
  std::string out;
  std::string report_line;
};

void expect_report(const char* fixture_name, const report_case& c, bool hostile_signals = false) {
  run_options options;
  options.args = {c.mode};
  options.hostile_signals = hostile_signals;
  expect_run(run_program(fixture(fixture_name), options), {c.out, report(c.report_line), 1},
             c.mode);
}

TEST(Report, RaisedErrors) {
  const report_case cases[] = {
      // The rows before the failed check stay whole: the draw comes before the row is written.
      {"check", expected_table("\n", 6), "CONSTRAINT_ERROR : aleatab_k09:44 overflow check failed"},
      {"long", "", "PROGRAM_ERROR : " + std::string(150, 'a') + std::string(50, 'b')},
      {"carriage_return", "", "CONSTRAINT_ERROR : onetwo\nthree"},
      {"empty", "", "PROGRAM_ERROR"},
      {"raise_mid_line", "   7 - \n", "CONSTRAINT_ERROR : boom"},
  };
  for (const report_case& c : cases) expect_report("report_cases", c);
}

// The fault cases that this processor's fixture has, in its order.
std::vector<std::string> all_fault_cases() {
  run_options list;
  list.args = {"list"};
  std::istringstream names(run_program(fixture("fault_cases"), list).out);
  std::vector<std::string> modes;
  for (std::string mode; std::getline(names, mode);) modes.push_back(mode);
  return modes;
}

// Those of them that the emulator, where there is one, runs right.
std::vector<std::string> listed_fault_cases() {
  std::vector<std::string> modes = all_fault_cases();
  std::erase_if(modes, [](const std::string& mode) { return wrong_under_emulator(mode); });
  return modes;
}

bool listed(const std::vector<std::string>& modes, const char* mode) {
  return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

// The fixture starts a row, then faults: the end of the run completes the row before the report.
// It runs the cases that its processor has.
TEST(Report, ProcessorFaults) {
  const std::string access = "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION";
  const std::string overflow = "STORAGE_ERROR : stack overflow (or erroneous memory access)";
  const std::string privileged = "PROGRAM_ERROR : EXCEPTION_PRIV_INSTRUCTION";
  const std::string divide = "CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO";
  const std::string unhandled = "PROGRAM_ERROR : unhandled signal";
  const std::map<std::string, std::string> report_lines = {
      {"null", access},  // aligned, nothing mapped above
      {"page_above_unreadable", access},
      {"page_above_readable", overflow},      // looks like the end of a stack
      {"unmapped_below_readable", overflow},  // the same, from the unmapped-page row
      {"misaligned", access},                 // the page above readable, but not a multiple of 4
      {"stack", overflow},
      // Just below a readable page, as the end of a stack is, at the fault's own address.
      {"past_end_of_file", overflow},
      {"protection_key", overflow},
      {"trap", unhandled},
      {"breakpoint", unhandled},
      {"illegal", unhandled},
      {"divide", divide},
      {"privileged", privileged},
      {"single_step", "PROGRAM_ERROR : EXCEPTION_SINGLE_STEP"},
      {"alignment", "CONSTRAINT_ERROR : EXCEPTION_DATATYPE_MISALIGNMENT"},
      {"overflow_trap", "CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW"},
      {"bound", "CONSTRAINT_ERROR : EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
      // The kernel tells the x87's exceptions apart, but for a denormal operand, which it counts
      // as an underflow, and a stack fault, an invalid operation.
      {"x87_divide", "CONSTRAINT_ERROR : EXCEPTION_FLT_DIVIDE_BY_ZERO"},
      {"x87_overflow", "CONSTRAINT_ERROR : EXCEPTION_FLT_OVERFLOW"},
      {"x87_underflow", "CONSTRAINT_ERROR : EXCEPTION_FLT_UNDERFLOW"},
      {"x87_invalid", "CONSTRAINT_ERROR : EXCEPTION_FLT_INVALID_OPERATION"},
      {"x87_inexact", "PROGRAM_ERROR : unhandled signal"},
      {"x87_denormal", "CONSTRAINT_ERROR : EXCEPTION_FLT_UNDERFLOW"},
      {"x87_stack", "CONSTRAINT_ERROR : EXCEPTION_FLT_INVALID_OPERATION"},
      // Raised by the program on itself: its signal's row, and a signal carries no address.
      {"raised_divide", divide},
      {"raised_access", access},
      {"raised_bus", access},
      {"raised_illegal", unhandled},
      {"raised_trap", unhandled},
  };
  const std::vector<std::string> modes = all_fault_cases();
  for (const std::string& mode : modes) {
    // The x86 decoder's cases: a privileged instruction, or a general-protection fault of
    // another cause, an access violation at an unknown address.
    if (mode.starts_with("priv_") || mode.starts_with("gp_")) {
      expect_report("fault_cases",
                    {mode.c_str(), "   1 - \n", mode.starts_with("priv_") ? privileged : access});
      continue;
    }
    const auto line = report_lines.find(mode);
    if (line == report_lines.end()) {
      ADD_FAILURE() << "no expected report for " << mode;
      continue;
    }
    if (wrong_under_emulator(mode)) {
      run_options options;
      options.args = {mode};
      const run_result r = run_program(fixture("fault_cases"), options);
      EXPECT_NE(r.err, report(line->second))
          << mode << " is reported right under the emulator: its row's emulator_wrong names it "
          << "no longer";
      continue;
    }
    expect_report("fault_cases", {mode.c_str(), "   1 - \n", line->second});
  }
  // Memory, stack, the compiler's trap and the raised signals on every processor.
  for (const char* mode :
       {"null", "page_above_unreadable", "page_above_readable", "unmapped_below_readable", "stack",
        "trap", "raised_divide", "raised_access"}) {
    EXPECT_TRUE(listed(modes, mode)) << mode;
  }
}

// The page sizes, in bytes, that this processor's emulator runs a program with besides its own
// (its row's emulator_pages), through qemu-user's option -p.
std::vector<std::string> emulator_page_sizes() {
  std::istringstream sizes(ALEATAB_EMULATOR_PAGES);
  std::vector<std::string> list;
  for (std::string size; sizes >> size;) list.push_back(size);
  return list;
}

// The filter's probe looks one page of the machine's own size above the fault: the cases whose
// fault lies at the start of an unreadable page, below a readable page or below none, tell a stack
// overflow from an erroneous access at every page size a machine of this processor may have, and
// the deep recursion is an overflow at each. The page size comes from the kernel, not from the
// program: the fixture says what it got.
TEST(Report, ProcessorFaultsAtEveryPageSize) {
  const std::string access = "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION";
  const std::string overflow = "STORAGE_ERROR : stack overflow (or erroneous memory access)";
  const std::vector<std::string> modes = listed_fault_cases();
  std::vector<std::pair<std::string, std::vector<std::string>>> machines = {
      {std::to_string(sysconf(_SC_PAGESIZE)), {}}};
  for (const std::string& size : emulator_page_sizes()) {
    machines.push_back({size, emulator_launcher({"-p", size})});
  }
  for (const auto& [page, launcher] : machines) {
    run_options options;
    options.launcher = launcher;
    options.args = {"page_size"};
    expect_run(run_program(fixture("fault_cases"), options), {page + "\n", "", 0}, page.c_str());
    const report_case cases[] = {
        {"page_above_readable", "   1 - \n", overflow},
        {"unmapped_below_readable", "   1 - \n", overflow},
        {"past_end_of_file", "   1 - \n", overflow},
        {"page_above_unreadable", "   1 - \n", access},
        {"misaligned", "   1 - \n", access},
        {"stack", "   1 - \n", overflow},
    };
    for (const report_case& c : cases) {
      if (!listed(modes, c.mode)) continue;
      options.args = {c.mode};
      // qemu-user (7.2) with pages larger than this machine's maps no page of a file past the
      // file's end: the read finds memory, and no fault comes. The case runs all the same, so
      // that a mended emulator shows the exception to be no longer needed.
      if (launcher.empty() && wrong_under_emulator(c.mode)) continue;  // checked above
      if (!launcher.empty() && std::string(c.mode) == "past_end_of_file") {
        expect_run(run_program(fixture("fault_cases"), options), {c.out, "", 0},
                   page + " past_end_of_file, which the emulator's -p gets wrong");
        continue;
      }
      expect_run(run_program(fixture("fault_cases"), options), {c.out, report(c.report_line), 1},
                 (page + " " + c.mode).c_str());
    }
  }
}

// Signal dispositions set to be ignored and a signal mask survive exec: the filter must be
// reached all the same.
TEST(Report, FaultsReachTheFilterWhateverSignalStateTheProcessInherits) {
  const std::vector<std::string> modes = listed_fault_cases();
  const report_case cases[] = {
      {"null", "   1 - \n", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
      {trap_case(), "   1 - \n", "PROGRAM_ERROR : unhandled signal"},
      {"illegal", "   1 - \n", "PROGRAM_ERROR : unhandled signal"},
      {"breakpoint", "   1 - \n", "PROGRAM_ERROR : unhandled signal"},
      {"raised_divide", "   1 - \n", "CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO"},
  };
  for (const report_case& c : cases) {
    if (listed(modes, c.mode)) expect_report("fault_cases", c, true);
  }
}

// After the process start and before main's run-time installs the filter, a fault gets the
// operating system's default handling, whatever signal state the process inherited.
TEST(Report, FaultBeforeTheFilterEndsTheProgramByItsSignal) {
  for (bool hostile : {false, true}) {
    run_options options;
    options.args = {"before_filter"};
    options.hostile_signals = hostile;
    // In a sanitized build the sanitizer's own handler would take it.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    options.env_set = {std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                       ":handle_segv=0"};
    const run_result r = run_program(fixture("fault_cases"), options);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.out, "") << hostile;
    EXPECT_EQ(r.err, "") << hostile;
    EXPECT_EQ(r.signal, SIGSEGV) << hostile;
  }
}

TEST(Report, FloatingPointNeverFaults) {
  run_options options;
  options.args = {"float"};
  expect_run(run_program(fixture("fault_cases"), options), {"inf\n", "", 0}, "float");
}

// A fault in the end-of-run completion propagates from the point of the fault like any other
// error: to the completion entry's own handler, whose rule makes it PROGRAM_ERROR with the fault's
// message, and then to the report path's second entry, which reports it. After a first fault
// raised from the handler this needs what the raise's jump must leave behind: the fault signals
// deliverable (the same signal again, then another), and the fault stack given afresh to a stack
// overflow, the one fault that cannot run its handler anywhere else.
TEST(Report, FaultsInTheCompletionAfterAFaultTakeTheCompletionsRule) {
  const std::string row = "   7 - ";
  const std::string access = "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION";
  const std::string overflow = "PROGRAM_ERROR : stack overflow (or erroneous memory access)";
  const struct {
    std::vector<std::string> args;
    std::string report_line;
  } cases[] = {
      // Each fault signal in turn: SIGSEGV again, SIGILL (the compiler's trap on most
      // processors), then those the program raises on itself.
      {{"fault", "completion", "null"}, access},
      {{"fault", "completion", trap_case()}, "PROGRAM_ERROR : unhandled signal"},
      {{"fault", "completion", "raised_trap"}, "PROGRAM_ERROR : unhandled signal"},
      {{"fault", "completion", "raised_divide"}, "PROGRAM_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO"},
      {{"fault", "completion", "raised_bus"}, access},
      {{"fault", "completion", "raised_illegal"}, "PROGRAM_ERROR : unhandled signal"},
      {{"fault", "completion", "stack"}, overflow},
      {{"raised", "completion", "stack"}, overflow},
  };
  for (const auto& c : cases) {
    run_options options;
    options.args = c.args;
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    expect_run(run_program(fixture("report_faults"), options), {row, report(c.report_line), 1},
               what);
  }
}

}  // namespace
