#include "runtime/errors.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "error_matchers.h"
#include "runtime/checks.h"
#include "runtime/report.h"
#include "runtime/termination.h"

namespace {

std::string message() {
  return std::string(message_of(errors.current_error));
}

// How a process ends when the statement raises an error that no region takes, as a run ends:
// what the report path writes on standard error, and the exit status. The statement runs in a
// child process whose standard error is a pipe.
struct ending {
  std::string err;
  int status;
  bool operator==(const ending&) const = default;
};
void PrintTo(const ending& e, std::ostream* os) {
  *os << "status " << e.status << ", standard error \"" << e.err << "\"";
}
template <typename F>
ending unhandled(F&& statement) {
  std::fflush(nullptr);
  int ends[2];
  if (pipe(ends) != 0) return {"no pipe", -1};
  const pid_t child = fork();
  if (child == 0) {
    dup2(ends[1], 2);
    close(ends[0]);
    close(ends[1]);
    errors.innermost = nullptr;
    set_unhandled_path(unhandled_exception_terminate);
    termination = {};  // no end-of-run hook: the report follows at once
    statement();
    _exit(99);
  }
  close(ends[1]);
  std::string err;
  char buffer[256];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) {
    err.append(buffer, static_cast<std::size_t>(n));
  }
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {err, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

ending report_of(const std::string& line) {
  return {"\nraised " + line + "\n", 1};
}

// The printed name is the first name_length - 1 characters of full_name, whatever follows; each
// identity's report, for an error without a message, is that name alone.
TEST(PrintedNames, AreCountedByTheirNameLength) {
  const exception_data made_up = {"ABC.DEF_ERROR", 4};
  EXPECT_EQ(printed_name(made_up), "ABC");
  const struct {
    const exception_data& id;
    const char* name;
  } cases[] = {
      {constraint_error, "CONSTRAINT_ERROR"},
      {program_error, "PROGRAM_ERROR"},
      {storage_error, "STORAGE_ERROR"},
      {device_error, "ADA.IO_EXCEPTIONS.DEVICE_ERROR"},
      {status_error, "ADA.IO_EXCEPTIONS.STATUS_ERROR"},
      {mode_error, "ADA.IO_EXCEPTIONS.MODE_ERROR"},
      {layout_error, "ADA.IO_EXCEPTIONS.LAYOUT_ERROR"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unhandled([&] { raise_exception(c.id, ""); }), report_of(c.name)) << c.name;
  }
}

TEST(LocationMessage, CutRules) {
  const std::string check = "overflow check failed";
  const struct {
    std::string first;
    int line;
    const char* second;
    std::string expected;
  } cases[] = {
      {"aleatab_k09", 44, "overflow check failed", "aleatab_k09:44 overflow check failed"},
      {"unit", 0, "range check failed", "unit range check failed"},  // no line, no colon
      {"unit", 7, nullptr, "unit:7"},
      {"EXCEPTION_ACCESS_VIOLATION", 0, nullptr, "EXCEPTION_ACCESS_VIOLATION"},
      // The file name alone fills the message: neither the line nor the text.
      {std::string(200, 'f'), 44, "overflow check failed", std::string(200, 'f')},
      {std::string(230, 'f'), 44, nullptr, std::string(200, 'f')},
      // File and line fill it to 200.
      {std::string(197, 'f'), 44, "overflow check failed", std::string(197, 'f') + ":44"},
      // One free position after the line: no blank, no text.
      {std::string(196, 'f'), 44, "overflow check failed", std::string(196, 'f') + ":44"},
      // Two free positions: the blank and one character.
      {std::string(195, 'f'), 44, "overflow check failed", std::string(195, 'f') + ":44 o"},
      // The line does not fit whole: left out, while the text still gets its positions.
      {std::string(198, 'f'), 44, "overflow check failed", std::string(198, 'f') + " o"},
      {std::string(189, 'f'), 123456, "abc", std::string(189, 'f') + ":123456 abc"},
      {std::string(190, 'f'), 123456, "abc", std::string(190, 'f') + ":123456 ab"},
      {std::string(194, 'f'), 123456, "abc", std::string(194, 'f') + " abc"},
  };
  for (const auto& c : cases) {
    set_exception_c_msg(constraint_error, c.first.c_str(), c.line, c.second);
    EXPECT_EQ(errors.current_error.id, &constraint_error);
    EXPECT_EQ(message(), c.expected) << c.first.size() << " " << c.line;
  }
}

TEST(RaiseException, KeepsTheFirst200Characters) {
  const std::string long_message = std::string(199, 'a') + "bcdef";
  EXPECT_EQ(raised_by([&] { raise_exception(program_error, long_message); }),
            "PROGRAM_ERROR : " + std::string(199, 'a') + "b");
  EXPECT_EQ(raised_by([] { raise_exception(storage_error, ""); }), "STORAGE_ERROR");
  const std::string with_nul("a\0b", 3);
  raised_by([&] { raise_exception(device_error, with_nul); });
  EXPECT_EQ(message(), with_nul);  // bytes, not C strings
}

// What each check reports when it fails, as a run shows it: its identity, and the location
// message of the file and line it is given with its own check text, cut as a location message is.
TEST(Checks, EachReportsItsKindAtItsLocation) {
  const struct {
    void (*entry)(const char*, int);
    const char* report;
  } cases[] = {
      {rcheck_00, "CONSTRAINT_ERROR : f:9 access check failed"},
      {rcheck_01, "CONSTRAINT_ERROR : f:9 access parameter is null"},
      {rcheck_02, "CONSTRAINT_ERROR : f:9 discriminant check failed"},
      {rcheck_03, "CONSTRAINT_ERROR : f:9 divide by zero"},
      {rcheck_04, "CONSTRAINT_ERROR : f:9 explicit raise"},
      {rcheck_05, "CONSTRAINT_ERROR : f:9 index check failed"},
      {rcheck_06, "CONSTRAINT_ERROR : f:9 invalid data"},
      {rcheck_07, "CONSTRAINT_ERROR : f:9 length check failed"},
      {rcheck_08, "CONSTRAINT_ERROR : f:9 overflow check failed"},
      {rcheck_09, "CONSTRAINT_ERROR : f:9 partition check failed"},
      {rcheck_10, "CONSTRAINT_ERROR : f:9 range check failed"},
      {rcheck_11, "CONSTRAINT_ERROR : f:9 tag check failed"},
      {rcheck_12, "PROGRAM_ERROR : f:9 access before elaboration"},
      {rcheck_13, "PROGRAM_ERROR : f:9 accessibility check failed"},
      {rcheck_14, "PROGRAM_ERROR : f:9 all guards closed"},
      {rcheck_15, "PROGRAM_ERROR : f:9 explicit raise"},
      {rcheck_16, "PROGRAM_ERROR : f:9 finalize raised exception"},
      {rcheck_17, "PROGRAM_ERROR : f:9 invalid data"},
      {rcheck_18, "PROGRAM_ERROR : f:9 misaligned address value"},
      {rcheck_19, "PROGRAM_ERROR : f:9 missing return"},
      {rcheck_20, "PROGRAM_ERROR : f:9 potentially blocking operation"},
      {rcheck_21, "PROGRAM_ERROR : f:9 stubbed subprogram called"},
      {rcheck_22, "PROGRAM_ERROR : f:9 unchecked union restriction"},
      {rcheck_23, "STORAGE_ERROR : f:9 empty storage pool"},
      {rcheck_24, "STORAGE_ERROR : f:9 explicit raise"},
      {rcheck_25, "STORAGE_ERROR : f:9 infinite recursion"},
      {rcheck_26, "STORAGE_ERROR : f:9 object too large"},
      {rcheck_27, "STORAGE_ERROR : f:9 restriction violation"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unhandled([&] { c.entry("f", 9); }), report_of(c.report)) << c.report;
  }
  // 190 characters of file name and ":44" leave the blank and six characters of the text.
  const std::string file(190, 'f');
  EXPECT_EQ(unhandled([&] { rcheck_08(file.c_str(), 44); }),
            report_of("CONSTRAINT_ERROR : " + file + ":44 overfl"));
}

// The run-time's chain of handlers: a raise resumes at the innermost region and takes it off the
// chain; a region left normally is off the chain too; a raise after an inner region has taken
// its error goes to the next one out.
TEST(HandlerChain, ARaiseResumesAtTheInnermostRegion) {
  handler_region* const before = errors.innermost;
  std::string trail;
  const bool outer_raised = raised_in([&] {
    handler_region* const outer = errors.innermost;
    trail += raised_in([] { raise_exception(constraint_error, "inner"); }) ? "inner took " : "";
    trail += message() + "; ";
    EXPECT_EQ(errors.innermost, outer) << "the inner region stays on the chain";
    trail += raised_in([] {}) ? "" : "left normally; ";
    EXPECT_EQ(errors.innermost, outer) << "a region left normally stays on the chain";
    raise_exception(program_error, "outer");
  });
  EXPECT_TRUE(outer_raised);
  EXPECT_EQ(trail, "inner took inner; left normally; ");
  EXPECT_EQ(message(), "outer");
  EXPECT_EQ(errors.innermost, before);
  // Nothing raised: the body ran once, and the chain is as it was.
  int runs = 0;
  EXPECT_FALSE(raised_in([&] { ++runs; }));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(errors.innermost, before);
}

// The checks and the raise from the fault filter take the same chain.
TEST(HandlerChain, EveryWayToRaiseTakesIt) {
  EXPECT_EQ(raised_by([] { rcheck_10("f", 3); }), "CONSTRAINT_ERROR : f:3 range check failed");
  const std::sig_atomic_t fault_raised = errors.fault_raised;
  EXPECT_EQ(raised_by([] { raise_from_signal_handler(storage_error, "from a fault"); }),
            "STORAGE_ERROR : from a fault");
  // Raised from a fault, the run will end without the C library's exit processing.
  EXPECT_EQ(errors.fault_raised, 1);
  errors.fault_raised = fault_raised;
}

}  // namespace
