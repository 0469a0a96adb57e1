// A Windows program and its fixtures, run under Wine as a user meets them: exact bytes on standard
// output and standard error, and the exit status. Every line end reaches the device as CR LF, the
// report's too. The same cases for every Windows program: this file is built once for each (the
// 32-bit one under wine, the 64-bit one under Wine's 64-bit loader), with its program's paths
// and launcher (tests/windows/CMakeLists.txt).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "expected_table.h"
#include "platform/float_mode.h"
#include "run_expectations.h"
#include "subprocess.h"
#include "table/generator.h"

namespace {

const std::string program = ALEATAB_WINDOWS_PROGRAM;
const std::string fixtures = ALEATAB_WINDOWS_FIXTURES;
const std::string wine = ALEATAB_WINE;  // the program's Wine loader
const std::string wine_prefix = ALEATAB_WINE_PREFIX;

const std::string crlf = "\r\n";

std::string report(const std::string& line) {
  return ::report(line, crlf);
}

class WindowsProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(wine.c_str(), X_OK), 0) << wine << " is gone since the configure step";
  }

  // Under Wine, in the build tree's prefix; the limit variable is left out unless a test sets it.
  static run_result run(const std::string& exe, run_options options = {}) {
    options.launcher = {wine};
    options.env_set.push_back("WINEPREFIX=" + wine_prefix);
    options.env_set.push_back("WINEDEBUG=-all");
    // Only a hang is meant to reach the limit, and a Wine start on a loaded machine can take
    // seconds.
    options.time_limit_seconds = 120;
    const bool sets_limit =
        std::any_of(options.env_set.begin(), options.env_set.end(),
                    [](const std::string& s) { return s.rfind("VORK_MEMORY_LIMIT=", 0) == 0; });
    if (!sets_limit) options.env_unset.push_back("VORK_MEMORY_LIMIT");
    return run_program(exe, options);
  }
};

// A folder of a few files for the wildcards to match, removed with the test.
class WindowsCommandLine : public WindowsProgram {
 protected:
  void SetUp() override {
    WindowsProgram::SetUp();
    if (HasFatalFailure()) return;
    char name[] = "/tmp/aleatab_wildcards_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    for (const char* file : {"a.txt", "b.txt", "c.dat"}) {
      std::FILE* f = std::fopen((folder + "/" + file).c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fclose(f);
    }
  }
  void TearDown() override {
    if (folder.empty()) return;
    for (const char* file : {"a.txt", "b.txt", "c.dat"}) unlink((folder + "/" + file).c_str());
    rmdir(folder.c_str());
  }
  std::string folder;
};

std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST_F(WindowsProgram, TableWithCrLfLineEnds) {
  expect_run(run(program), {expected_table(crlf), "", 0}, "normal run");
}

TEST_F(WindowsCommandLine, AnyCommandLineGivesTheTable) {
  const std::vector<std::vector<std::string>> command_lines = {{},
                                                               {"*"},
                                                               {"*.txt", "?.dat", "[ab]*"},
                                                               {"-h", "--help"},
                                                               {"\"quoted arg\"", "a b"},
                                                               {std::string(1000, 'a')}};
  for (const auto& args : command_lines) {
    run_options options;
    options.args = args;
    options.working_directory = folder;
    expect_run(run(program, options), {expected_table(crlf), "", 0},
               args.empty() ? "no arguments" : args[0]);
  }
}

// The wildcard setting of the start-up: patterns that match are expanded into the file names, one
// that matches nothing stays as it was typed.
TEST_F(WindowsCommandLine, WildcardsAreExpanded) {
  run_options options;
  options.args = {"*.txt", "c?dat", "*.none", "plain"};
  options.working_directory = folder;
  const run_result r = run(fixtures + "/windows_arguments.exe", options);
  const std::vector<std::string> expected = {"*.none\r", "a.txt\r", "b.txt\r", "c.dat\r",
                                             "plain\r"};
  EXPECT_EQ(sorted_lines(r.out), expected) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
}

TEST_F(WindowsProgram, MemoryLimitLeavingNoRoom) {
  for (const char* value : {"0", "", "none"}) {
    run_options options;
    options.env_set = {std::string("VORK_MEMORY_LIMIT=") + value};
    expect_run(run(program, options), {"", report("STORAGE_ERROR : heap memory limit exceeded"), 1},
               std::string("limit '") + value + "'");
  }
}

// The C run-time's environment, as Windows keeps it: names of any case are the same name, and its
// ANSI form has turned a fullwidth digit (U+FF15, given as UTF-8 by this machine) into the digit 5.
// Each is told by a limit that leaves no room and one that does. (Which of two Linux definitions
// of one name, or of names that differ in case alone, becomes the Windows one is the launcher's
// doing, not the program's: docs/windows.md.)
TEST_F(WindowsProgram, EnvironmentAsTheCRunTimeGivesIt) {
  const expected_run refused = {"", report("STORAGE_ERROR : heap memory limit exceeded"), 1};
  const expected_run table = {expected_table(crlf), "", 0};
  const struct {
    std::vector<std::string> env;
    expected_run expected;
  } cases[] = {
      {{"vork_memory_limit=0"}, refused},
      {{"Vork_Memory_Limit=64"}, table},
      {{"vORK_MEMORY_LIMIt="}, refused},
      // A fullwidth 5 in UTF-8, which Wine decodes by the locale's character set.
      {{"VORK_MEMORY_LIMIT=\xEF\xBC\x95", "LC_ALL=C.UTF-8"}, table},
  };
  for (const auto& c : cases) {
    run_options options;
    options.env_set = c.env;
    std::string what;
    for (const std::string& e : c.env) what += e + " ";
    expect_run(run(program, options), c.expected, what);
  }
}

TEST_F(WindowsProgram, NormalMemoryLimit) {
  for (const char* value : {"1", "64", "4194299"}) {
    run_options options;
    options.env_set = {std::string("VORK_MEMORY_LIMIT=") + value};
    expect_run(run(program, options), {expected_table(crlf), "", 0}, std::string("limit ") + value);
  }
}

// Wine hands the program's writes to the Linux descriptor: /dev/full answers ENOSPC and a pipe
// without a reader EPIPE (Wine ignores SIGPIPE), and either comes back as a failed write.
TEST_F(WindowsProgram, OutputThatRefusesWrites) {
  const expected_run refused = {"", report("ADA.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1037"), 1};
  for (output_target target : {output_target::dev_full, output_target::broken_pipe}) {
    run_options options;
    options.stdout_to = target;
    expect_run(run(program, options), refused, "target " + std::to_string(int(target)));
  }
}

// How the generator fixture writes a value: its Extended real bytes in hexadecimal.
std::string extended_image(long double v) {
  unsigned char bytes[10];
  std::memcpy(bytes, &v, sizeof bytes);
  std::string image;
  for (int i = 9; i >= 0; --i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    image += pair;
  }
  return image;
}

// The digits must not depend on the target. The expectation is the same generator built for this
// machine, whose Single reals live in SSE registers and carry no excess precision; on the 32-bit
// x87 target every rounding to Single real has to be made to happen.
TEST_F(WindowsProgram, GeneratorGivesTheSameValuesAsHere) {
  constexpr int draws = 2000;
  // Sums of quotients whose fractional part needs its rounding (the negative ones), the bounds
  // a state can reach, the halves and whole numbers, and the first and sixth sums of a run.
  const std::uint32_t sums[] = {0xB1800000, 0xBCF9096C, 0xBC23D70A, 0xB089705F,
                                0x00000000, 0x3E800000, 0x3F000000, 0x3FC00000,
                                0x40000000, 0x403EEE63, 0x3FD5A0BD, 0x3F87F518};
  run_options options;
  options.args = {std::to_string(draws)};
  platform::init_float();
  generator_state state = initial_generator_state();
  std::vector<std::string> expected;
  for (int n = 0; n < draws; ++n) expected.push_back(extended_image(wichmann_hill(state)));
  for (std::uint32_t pattern : sums) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(pattern));
    options.args.push_back(hex);
    float w;
    std::memcpy(&w, &pattern, sizeof w);
    expected.push_back(extended_image(fractional_part(w)));
  }

  const run_result r = run(fixtures + "/windows_generator.exe", options);
  ASSERT_EQ(r.exit_status, 0) << r.err;
  std::vector<std::string> seen;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) seen.push_back(line);
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string what = i < draws ? "draw " + std::to_string(i + 1)
                                       : "fractional part of " + options.args[i - draws + 1];
    EXPECT_EQ(seen[i], expected[i] + "\r") << what;
  }
}

struct fault_case {
  const char* mode;
  const char* report_line;
};

void PrintTo(const fault_case& c, std::ostream* os) {
  *os << c.mode;
}

class WindowsFault : public WindowsProgram, public ::testing::WithParamInterface<fault_case> {};

// The fixture starts a row, then faults: the end of the run completes the row before the report.
TEST_P(WindowsFault, ReportedThroughTheFilter) {
  run_options options;
  options.args = {GetParam().mode};
  expect_run(run(fixtures + "/windows_fault_cases.exe", options),
             {"   1 - " + crlf, report(GetParam().report_line), 1}, GetParam().mode);
}

// After the process start and before the filter, a fault gets the platform's default handling:
// no report, and the process ends with the fault's code, of which the exit status keeps the low
// byte. The prefix names no debugger (wine_server.sh): one that attached would end the process
// itself, with 0 as often as with the code, and write a crash dump of its own.
TEST_F(WindowsProgram, FaultBeforeTheFilterIsNotReported) {
  run_options options;
  options.args = {"before_filter"};
  const run_result r = run(fixtures + "/windows_fault_cases.exe", options);
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.out.find("raised"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("raised"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("Backtrace"), std::string::npos) << "a debugger ran:\n" << r.out;
  EXPECT_EQ(r.exit_status, 0xC0000005 & 0xFF);
}

// Exceptions that the system raises and handles for itself inside its own calls (a probe of an
// unmapped address, a debug print) are none of the program's faults: no report, and the run ends
// as a normal one, the row it started completed.
TEST_F(WindowsProgram, ExceptionsTheSystemHandlesAreNotReported) {
  run_options options;
  options.args = {"system_handled"};
  expect_run(run(fixtures + "/windows_fault_cases.exe", options), {"   1 - " + crlf, "", 0},
             "system_handled");
}

// The bytes that a program's line feeds become on the console: each one a carriage return and a
// line feed.
std::string with_crlf(const std::string& text) {
  std::string translated;
  for (char c : text) translated += c == '\n' ? crlf : std::string(1, c);
  return translated;
}

// A first fault raises from the filter and leaves it by a jump to the start-up frame; a second
// fault, in the completion or in the report, must reach the filter again: the jump left the
// chain of exception-registration records and the stacks as a new fault needs them. In the
// completion its error is the one reported (the completion's own rule makes it PROGRAM_ERROR);
// in the report the run ends at once with what was written.
TEST_F(WindowsProgram, FaultsAfterAFaultAreStillHandled) {
  const std::string access = "\nraised PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION\n";
  struct report_fault_case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  std::vector<report_fault_case> cases = {
      {{"fault", "completion", "null"}, "   7 - ", with_crlf(access)},
      {{"fault", "completion", "trap"}, "   7 - ", report("PROGRAM_ERROR : unhandled signal")},
      {{"fault", "completion", "stack"},
       "   7 - ",
       report("PROGRAM_ERROR : EXCEPTION_STACK_OVERFLOW")},
      {{"raised", "completion", "null"}, "   7 - ", with_crlf(access)},
  };
  for (std::size_t k : {std::size_t{1}, std::size_t{9}, access.size()}) {
    cases.push_back({{"fault", "report", "null", std::to_string(k)},
                     "   7 - " + crlf,
                     with_crlf(access.substr(0, k - 1))});
  }
  for (const report_fault_case& c : cases) {
    run_options options;
    options.args = c.args;
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    expect_run(run(fixtures + "/windows_report_faults.exe", options), {c.out, c.err, 1}, what);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WindowsFault,
    ::testing::Values(
        fault_case{"null", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
        fault_case{"page_above_unreadable", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
        fault_case{"page_above_readable",
                   "STORAGE_ERROR : stack overflow (or erroneous memory access)"},
        fault_case{"misaligned", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
        // Windows names a real stack overflow itself, so it takes the stack-overflow row.
        fault_case{"stack", "STORAGE_ERROR : EXCEPTION_STACK_OVERFLOW"},
        fault_case{"divide", "CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO"},
        fault_case{"breakpoint", "PROGRAM_ERROR : unhandled signal"},
        fault_case{"illegal", "PROGRAM_ERROR : unhandled signal"},
        fault_case{"privileged", "PROGRAM_ERROR : EXCEPTION_PRIV_INSTRUCTION"},
        fault_case{"single_step", "PROGRAM_ERROR : EXCEPTION_SINGLE_STEP"},
        fault_case{"bound", "CONSTRAINT_ERROR : EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
        fault_case{"into", "CONSTRAINT_ERROR : EXCEPTION_INT_OVERFLOW"},
        // The x87's exceptions, which the platform tells apart one by one.
        fault_case{"x87_divide", "CONSTRAINT_ERROR : EXCEPTION_FLT_DIVIDE_BY_ZERO"},
        fault_case{"x87_overflow", "CONSTRAINT_ERROR : EXCEPTION_FLT_OVERFLOW"},
        fault_case{"x87_underflow", "CONSTRAINT_ERROR : EXCEPTION_FLT_UNDERFLOW"},
        fault_case{"x87_invalid", "CONSTRAINT_ERROR : EXCEPTION_FLT_INVALID_OPERATION"},
        fault_case{"x87_inexact", "PROGRAM_ERROR : unhandled signal"},
        fault_case{"x87_denormal", "CONSTRAINT_ERROR : EXCEPTION_FLT_DENORMAL_OPERAND"},
        fault_case{"x87_stack", "PROGRAM_ERROR : EXCEPTION_FLT_STACK_CHECK"},
        // A general-protection fault of no privileged instruction.
        fault_case{"gp_segment", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
        // The codes no instruction raises here, raised as the platform raises any code.
        fault_case{"raise_misalignment", "CONSTRAINT_ERROR : EXCEPTION_DATATYPE_MISALIGNMENT"},
        fault_case{"raise_noncontinuable", "PROGRAM_ERROR : EXCEPTION_NONCONTINUABLE_EXCEPTION"},
        fault_case{"raise_invalid_disposition", "PROGRAM_ERROR : EXCEPTION_INVALID_DISPOSITION"},
        fault_case{"raise_unknown", "PROGRAM_ERROR : unhandled signal"},
        fault_case{"raise_access_below_readable",
                   "STORAGE_ERROR : stack overflow (or erroneous memory access)"},
        fault_case{"raise_access_without_address", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
        // Below a page of each protection the filter's probe tells apart: one that can be read
        // makes the fault the end of a stack; execution alone, a guard page, no access and no
        // page at all do not.
        fault_case{"below_readwrite",
                   "STORAGE_ERROR : stack overflow (or erroneous memory access)"},
        fault_case{"below_execute_read",
                   "STORAGE_ERROR : stack overflow (or erroneous memory access)"},
        fault_case{"below_execute_readwrite",
                   "STORAGE_ERROR : stack overflow (or erroneous memory access)"},
        fault_case{"below_writecopy",
                   "STORAGE_ERROR : stack overflow (or erroneous memory access)"},
        fault_case{"below_execute_writecopy",
                   "STORAGE_ERROR : stack overflow (or erroneous memory access)"},
        fault_case{"below_execute", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
        fault_case{"below_guard", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
        fault_case{"below_noaccess", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
        fault_case{"below_free", "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"}),
    [](const ::testing::TestParamInfo<fault_case>& c) { return std::string(c.param.mode); });

}  // namespace
