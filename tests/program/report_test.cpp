#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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
std::vector<std::string> listed_fault_cases() {
  run_options list;
  list.args = {"list"};
  std::istringstream names(run_program(fixture("fault_cases"), list).out);
  std::vector<std::string> modes;
  for (std::string mode; std::getline(names, mode);) modes.push_back(mode);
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
  const std::string divide = "CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO";
  const std::string unhandled = "PROGRAM_ERROR : unhandled signal";
  const std::map<std::string, std::string> report_lines = {
      {"null", access},  // aligned, nothing mapped above
      {"page_above_unreadable", access},
      {"page_above_readable", overflow},      // looks like the end of a stack
      {"unmapped_below_readable", overflow},  // the same, from the unmapped-page row
      {"misaligned", access},                 // the page above readable, but not a multiple of 4
      {"stack", overflow},
      {"trap", unhandled},
      {"breakpoint", unhandled},
      {"illegal", unhandled},
      {"divide", divide},
      {"privileged", "PROGRAM_ERROR : EXCEPTION_PRIV_INSTRUCTION"},
      {"single_step", "PROGRAM_ERROR : EXCEPTION_SINGLE_STEP"},
      {"alignment", "CONSTRAINT_ERROR : EXCEPTION_DATATYPE_MISALIGNMENT"},
      {"overflow_trap", "CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW"},
      {"bound", "CONSTRAINT_ERROR : EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
      // Raised by the program on itself: its signal's row, and a signal carries no address.
      {"raised_divide", divide},
      {"killed_divide", divide},
      {"raised_access", access},
      {"raised_bus", access},
      {"raised_illegal", unhandled},
      {"raised_trap", unhandled},
  };
  const std::vector<std::string> modes = listed_fault_cases();
  for (const std::string& mode : modes) {
    const auto line = report_lines.find(mode);
    if (line == report_lines.end()) {
      ADD_FAILURE() << "no expected report for " << mode;
      continue;
    }
    expect_report("fault_cases", {mode.c_str(), "   1 - \n", line->second});
  }
  // Memory, stack, the compiler's trap and the raised signals on every processor.
  for (const char* mode :
       {"null", "page_above_unreadable", "page_above_readable", "unmapped_below_readable", "stack",
        "trap", "raised_divide", "killed_divide", "raised_access"}) {
    EXPECT_TRUE(listed(modes, mode)) << mode;
  }
}

// Signal dispositions set to be ignored and a signal mask survive exec: the filter must be
// reached all the same.
TEST(Report, FaultsReachTheFilterWhateverSignalStateTheProcessInherits) {
  const std::vector<std::string> modes = listed_fault_cases();
  const report_case cases[] = {
      {"null", "   1 - \n", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
      {"trap", "   1 - \n", "PROGRAM_ERROR : unhandled signal"},
      {"illegal", "   1 - \n", "PROGRAM_ERROR : unhandled signal"},
      {"breakpoint", "   1 - \n", "PROGRAM_ERROR : unhandled signal"},
      {"raised_divide", "   1 - \n", "CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO"},
  };
  for (const report_case& c : cases) {
    if (listed(modes, c.mode)) expect_report("fault_cases", c, true);
  }
}

TEST(Report, FloatingPointNeverFaults) {
  run_options options;
  options.args = {"float"};
  expect_run(run_program(fixture("fault_cases"), options), {"inf\n", "", 0}, "float");
}

}  // namespace
