// Signals that are no processor fault, faults inside the report path, and a
// set-up that a sandbox refuses: the program as a hostile environment meets it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "emulator_defects.h"
#include "expected_table.h"
#include "program_paths.h"
#include "run_expectations.h"
#include "seccomp_refusal.h"
#include "subprocess.h"
#include "write_model.h"

namespace {

using namespace std::chrono_literals;

struct blocked_run {
  std::string slow;   // what reached the slow pipe, its filler left out
  std::string other;  // the other standard stream
  int signal = 0;
  int exit_status = -1;
  bool hung = false;
};

char process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t end = text.rfind(')');
  return end == std::string::npos || end + 2 >= text.size() ? '?' : text[end + 2];
}

std::string drain(int fd) {
  std::string data;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    data.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return data;
}

// Runs the program with descriptor `slow_fd` (1 or 2) on a pipe that has only
// `room` bytes free: the program blocks in the first write that does not fit.
// Once `through` bytes have passed and it sleeps there, the signal is sent, and
// the run is given ten seconds to end.
blocked_run run_blocked(const std::string& program, const std::vector<std::string>& args,
                        int slow_fd, std::size_t room, std::size_t through, int signo, sender how,
                        const std::vector<std::string>& refused_calls = {}) {
  int slow[2], other[2];
  if (pipe2(slow, O_CLOEXEC) != 0 || pipe2(other, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
  fcntl(slow[1], F_SETPIPE_SZ, 4096);
  const auto size = static_cast<std::size_t>(fcntl(slow[1], F_GETPIPE_SZ));
  const std::string filler(size - room, '#');
  if (write(slow[1], filler.data(), filler.size()) != static_cast<ssize_t>(filler.size())) {
    ADD_FAILURE() << "filler";
  }
  std::vector<std::string> strings = command_line(program, args);
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    // The default action of these signals dumps core; no core file is wanted
    // from a test.
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(slow[1], slow_fd);
    dup2(other[1], 3 - slow_fd);
    if (!refused_calls.empty() && !refuse_calls(refused_calls)) _exit(125);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(slow[1]);
  close(other[1]);

  blocked_run r;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  int asleep = 0;
  while (asleep < 3 && std::chrono::steady_clock::now() < deadline) {
    int queued = 0;
    ioctl(slow[0], FIONREAD, &queued);
    const bool all_through = static_cast<std::size_t>(queued) == filler.size() + through;
    asleep = all_through && process_state(pid) == 'S' ? asleep + 1 : 0;
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(asleep, 3) << "the program never blocked after " << through << " bytes";
  send_signal(pid, signo, how);

  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      r.hung = true;
      kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(1ms);
  }
  r.slow = drain(slow[0]).substr(filler.size());
  r.other = drain(other[0]);
  r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return r;
}

// A run that a signal ended, unreported, after writing `out`.
void expect_ended_by(const run_result& r, int signo, const std::string& out,
                     const std::string& what) {
  EXPECT_FALSE(r.hung) << what;
  EXPECT_EQ(r.out, out) << what;
  EXPECT_EQ(r.err, "") << what;
  EXPECT_EQ(r.signal, signo) << what;
}

// The bytes of the whole writes of a normal run that fit in `room`.
std::size_t table_bytes_through(std::size_t room) {
  std::size_t through = 0;
  for (const write_call& w : normal_writes()) {
    if (through + w.bytes.size() > room) break;
    through += w.bytes.size();
  }
  return through;
}

struct sent_case {
  std::size_t room;  // free bytes in the pipe when the run starts
  int signo;
  sender how;
  const char* where;
};

// A fault signal that another process sends ends the program as the signal's
// default action does, wherever the program is blocked: what was written is an
// intact prefix of the table, nothing is reported, and no write is made again.
TEST(SentSignal, EndsTheRunByItsDefaultAction) {
  const std::size_t banner = expected_lines[0].size() + 1;
  const std::size_t row = expected_lines[1].size() + 1;
  const sent_case cases[] = {
      {0, SIGSEGV, sender::kill, "the opening banner"},
      {banner + 2 * row + 18, SIGSEGV, sender::kill, "row 3's line end"},
      {banner + 2 * row + 18, SIGBUS, sender::sigqueue, "row 3's line end"},
      {banner + 2 * row + 18, SIGFPE, sender::tgkill, "row 3's line end"},
      {banner + 9 * row + 7 + 5, SIGILL, sender::kill, "row 10's value"},
      {banner + 9 * row + 2, SIGTRAP, sender::sigqueue, "row 10's number"},
      {banner + 20 * row + 10, SIGSEGV, sender::tgkill, "the closing banner"},
  };
  for (const sent_case& c : cases) {
    const std::size_t through = table_bytes_through(c.room);
    const blocked_run r = run_blocked(program, {}, 1, c.room, through, c.signo, c.how);
    const std::string what = std::string(strsignal(c.signo)) + " in " + c.where;
    EXPECT_FALSE(r.hung) << what;
    EXPECT_EQ(r.slow, expected_table().substr(0, through)) << what;
    EXPECT_EQ(r.other, "") << what;
    EXPECT_EQ(r.signal, c.signo) << what;
  }
}

struct pending_case {
  int signo;
  sender how;
  bool hostile_signals;        // blocked and ignored as well, before the signal is sent
  long long sigpending_limit;  // 0: the kernel records no sender but kill's
};

// Exec keeps the process id, so a fault signal that the starting process sent
// itself and left pending names the program as its sender. It was sent before
// the program ran, and ends it as any other process's signal does, as soon as
// the filter's installation unblocks it: nothing is written, nothing reported.
TEST(SentSignal, PendingAcrossExecEndsTheRunUnreported) {
  const char* const sender_names[] = {"kill", "sigqueue", "tgkill"};
  const pending_case cases[] = {
      {SIGSEGV, sender::kill, false, -1},
      {SIGBUS, sender::sigqueue, false, -1},
      {SIGFPE, sender::tgkill, false, -1},
      {SIGILL, sender::kill, false, -1},
      {SIGTRAP, sender::sigqueue, false, -1},
      {SIGSEGV, sender::tgkill, true, -1},
      // Without its sender: it still came before the program.
      {SIGFPE, sender::sigqueue, false, 0},
      {SIGILL, sender::tgkill, true, 0},
  };
  for (const pending_case& c : cases) {
    run_options options;
    options.pending_signal = c.signo;
    options.pending_sender = c.how;
    options.hostile_signals = c.hostile_signals;
    options.sigpending_limit = c.sigpending_limit;
    expect_ended_by(run_program(program, options), c.signo, "",
                    std::string(strsignal(c.signo)) + " by " +
                        sender_names[static_cast<int>(c.how)] +
                        (c.hostile_signals ? ", hostile" : "") + ", limit " +
                        std::to_string(c.sigpending_limit));
  }
}

// In a sandbox that refuses what raise needs (the process's and the thread's
// ids, tgkill), a sent signal still ends the program by itself, not by an exit
// status that imitates it.
TEST(SentSignal, EndsByItsDefaultActionWhereRaiseIsRefused) {
  const std::size_t banner = expected_lines[0].size() + 1;
  const std::size_t row = expected_lines[1].size() + 1;
  const std::size_t room = banner + 4 * row + 3;
  const std::size_t through = table_bytes_through(room);
  for (int signo : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) {
    for (const std::vector<std::string>& refused :
         {std::vector<std::string>{"getpid"}, {"gettid"}, {"tgkill", "tkill"}}) {
      const blocked_run r =
          run_blocked(program, {}, 1, room, through, signo, sender::kill, refused);
      const std::string what = std::string(strsignal(signo)) + " with " + refused[0] + " refused";
      EXPECT_FALSE(r.hung) << what;
      EXPECT_EQ(r.slow, expected_table().substr(0, through)) << what;
      EXPECT_EQ(r.other, "") << what;
      EXPECT_EQ(r.signal, signo) << what;
    }
  }
}

// Sent while the report is being written: the report stops there, and no second
// one starts.
TEST(SentSignal, DuringTheReportEndsTheRunAsWell) {
  const std::string full = report("CONSTRAINT_ERROR : boom");
  for (std::size_t room : {std::size_t{0}, std::size_t{9}, full.size() - 1}) {
    const blocked_run r = run_blocked(fixture("report_cases"), {"raise_mid_line"}, 2, room, room,
                                      SIGSEGV, sender::kill);
    EXPECT_FALSE(r.hung) << room;
    EXPECT_EQ(r.slow, full.substr(0, room)) << room;
    EXPECT_EQ(r.other, "   7 - \n") << room;
    EXPECT_EQ(r.signal, SIGSEGV) << room;
  }
}

struct report_fault_case {
  std::vector<std::string> args;  // first error, where the fault is, the fault, the byte
  std::string out;
  std::string err;
};

// The report path is entered once: a fault while the report is written, or in
// the exit processing after it, ends the run at once with status 1 and what the
// report had written. A fault in the completion before the report is the
// designed second entry: its error is the one reported.
TEST(ReportPath, FaultsInsideItEndTheRunAtOnce) {
  const std::string raised = report("CONSTRAINT_ERROR : boom");
  const std::string access = report("PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION");
  const std::string row = "   7 - ";
  std::vector<report_fault_case> cases;
  for (std::size_t k : {std::size_t{1}, std::size_t{2}, std::size_t{12}, raised.size()}) {
    const std::string byte = std::to_string(k);
    cases.push_back({{"raised", "report", "null", byte}, row + "\n", raised.substr(0, k - 1)});
    // Inside the handler of the first fault: the same signal again, then
    // another.
    cases.push_back({{"fault", "report", "null", byte}, row + "\n", access.substr(0, k - 1)});
    cases.push_back({{"fault", "report", trap_case(), byte}, row + "\n", access.substr(0, k - 1)});
  }
  cases.push_back({{"raised", "exit", "null"}, row + "\n", raised});
  // After a raised error the C library's exit processing runs as at the end of
  // a normal run; after a fault, which may have interrupted the C library
  // anywhere, it is left out.
  cases.push_back({{"raised", "exit", "mark"}, row + "\n", raised + "exit-time handler\n"});
  cases.push_back({{"fault", "exit", "mark"}, row + "\n", access});
  cases.push_back({{"fault", "exit", "null"}, row + "\n", access});
  cases.push_back({{"fault", "exit", trap_case()}, row + "\n", access});
  cases.push_back({{"raised", "completion", "null"}, row, access});
  cases.push_back(
      {{"fault", "completion", trap_case()}, row, report("PROGRAM_ERROR : unhandled signal")});
  for (const report_fault_case& c : cases) {
    run_options options;
    options.args = c.args;
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    expect_run(run_program(fixture("report_faults"), options), {c.out, c.err, 1}, what);
  }
}

struct refusal_case {
  const char* refused;  // ALEATAB_REFUSE
  const char* mode;
  output_target stdout_to;
  expected_run expected;
  int signal;  // the signal expected to end the run, or 0
};

// A set-up call refused: a normal run is the same, and what the refused call
// provided is lost alone. Without the fault stack a stack overflow ends by its
// signal; without SIGSEGV's handler an access does; a pipe that could not be
// ignored is blocked instead.
TEST(RefusedSetUp, ChangesNoNormalRunAndLosesOnlyWhatItProvided) {
  const expected_run table = {expected_table(), "", 0};
  const expected_run access = {"   1 - \n", report("PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"),
                               1};
  const expected_run overflow = {
      "   1 - \n", report("STORAGE_ERROR : stack overflow (or erroneous memory access)"), 1};
  const expected_run killed = {"   1 - ", "", -1};
  const expected_run closed_pipe = {"", report("ADA.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1037"),
                                    1};
  const auto pipe = output_target::pipe;
  const auto broken = output_target::broken_pipe;
  const refusal_case cases[] = {
      {"", "stack", pipe, overflow, 0},
      {"sigaltstack", "table", pipe, table, 0},
      {"sigaltstack", "null", pipe, access, 0},
      {"sigaltstack", "stack", pipe, killed, SIGSEGV},
      {"sigaction", "table", pipe, table, 0},
      {"sigaction", "null", pipe, killed, SIGSEGV},
      {"sigaction=11",
       trap_case(),
       pipe,
       {"   1 - \n", report("PROGRAM_ERROR : unhandled signal"), 1},
       0},
      {"sigaction=11", "null", pipe, killed, SIGSEGV},
      {"sigprocmask", "table", pipe, table, 0},
      {"sigprocmask", "null", pipe, access, 0},
      {"sigaltstack,sigaction,sigprocmask", "table", pipe, table, 0},
      {"", "table", broken, closed_pipe, 0},
      {"sigaction=13", "table", broken, closed_pipe, 0},
      {"sigaction=13,sigprocmask", "table", broken, {"", "", -1}, SIGPIPE},
  };
  for (const refusal_case& c : cases) {
    run_options options;
    options.args = {c.mode};
    // In a sanitized build the sanitizer's handler would take SIGSEGV where the
    // refused one is missing; told to leave it alone, the default action
    // remains, as in the product.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    options.env_set = {
        std::string("ALEATAB_REFUSE=") + c.refused,
        std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":handle_segv=0"};
    options.stdout_to = c.stdout_to;
    const run_result r = run_program(fixture("refused_setup"), options);
    const std::string what = std::string(c.refused) + " / " + c.mode;
    EXPECT_EQ(r.out, c.expected.out) << what;
    EXPECT_EQ(r.err, c.expected.err) << what;
    EXPECT_EQ(r.exit_status, c.expected.exit_status) << what;
    EXPECT_EQ(r.signal, c.signal) << what;
  }
}

// The fault cases that the fault fixture has on this processor, one name a
// line.
std::string listed_fault_cases() {
  run_options list;
  list.args = {"list"};
  std::istringstream all(run_program(fixture("fault_cases"), list).out);
  // Those the emulator, where there is one, runs right.
  std::string names;
  for (std::string mode; std::getline(all, mode);) {
    if (!wrong_under_emulator(mode)) names += mode + "\n";
  }
  return names;
}

bool listed(const std::string& names, const std::string& mode) {
  return ("\n" + names).find("\n" + mode + "\n") != std::string::npos;
}

// A fault signal that the program raises on itself, when the pending-signal
// limit leaves the kernel no room to record its sender (all but kill's), comes
// without one: it is the program's own all the same, and reported as it is with
// its sender. So is a zero divisor, where a division helper finds it.
TEST(OwnSignal, ReportedWhenTheKernelRecordsNoSender) {
  const std::string divide = "CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO";
  const std::string access = "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION";
  const std::string unhandled = "PROGRAM_ERROR : unhandled signal";
  const std::pair<const char*, std::string> cases[] = {
      {"raised_divide", divide}, {"killed_divide", divide},     {"raised_access", access},
      {"raised_bus", access},    {"raised_illegal", unhandled}, {"raised_trap", unhandled},
      {"divide", divide},
  };
  const std::string names = listed_fault_cases();
  for (const auto& [mode, line] : cases) {
    if (!listed(names, mode)) continue;
    run_options options;
    options.args = {mode};
    options.sigpending_limit = 0;
    expect_run(run_program(fixture("fault_cases"), options), {"   1 - \n", report(line), 1}, mode);
  }
}

// 32-bit Arm divides with helpers of the compiler's: the program's own code
// finds the zero divisor, and reports it without a signal, even one that stays
// blocked. Where the processor itself faults, the kernel cannot deliver a
// blocked SIGFPE and ends the program by it. Without the filter's handler of
// SIGFPE (refused), both end by the signal, unreported.
TEST(OwnSignal, ADivisionHelpersZeroDivisorNeedsNoSignal) {
  if (wrong_under_emulator("divide")) {
    GTEST_SKIP() << "this processor's emulator cannot run a division by zero (its row's "
                    "emulator_wrong; Report.ProcessorFaults checks that it still cannot)";
  }
  if (!listed(listed_fault_cases(), "divide")) GTEST_SKIP() << "a zero divisor gives a value here";
  run_options blocked;
  blocked.args = {"divide_signal_blocked"};
  const run_result r = run_program(fixture("fault_cases"), blocked);
#if defined(__ARM_EABI__)
  expect_run(r, {"   1 - \n", report("CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO"), 1},
             "blocked");
#else
  expect_ended_by(r, SIGFPE, "   1 - ", "blocked");
#endif
  run_options refused;
  refused.args = {"divide"};
  // In a sanitized build the sanitizer's handler would take SIGFPE where the refused one is
  // missing; told to leave it alone, the default action remains, as in the product.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  refused.env_set = {
      "ALEATAB_REFUSE=sigaction=8",
      std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":handle_sigfpe=0"};
  const run_result unhandled = run_program(fixture("refused_setup"), refused);
  expect_ended_by(unhandled, SIGFPE, "   1 - ", "refused");
}

// A byte of the report that the C library refuses ends what standard error
// receives: the report's beginning, never a line with a hole in it, and the
// status stays 1. The opening banner fails first, so the report is the failed
// write's.
TEST(RefusedReportByte, LeavesTheReportsBeginning) {
  const std::string full = report("ADA.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1037");
  for (std::size_t k = 1; k <= full.size() + 1; ++k) {
    run_options options;
    options.env_set = {"ALEATAB_FAIL_WRITE=1", "ALEATAB_FAIL_REPORT_BYTE=" + std::to_string(k)};
    expect_run(run_program(anomaly_program, options), {"", full.substr(0, k - 1), 1},
               "byte " + std::to_string(k) + " refused");
  }
}

// The way the tests run a program gives a program that hangs its own time
// limit: killed there, the run says so, and the test goes on at once instead of
// at CTest's timeout.
TEST(RunProgram, AHangingProgramIsKilledAtItsTimeLimit) {
  run_options options;
  options.launcher = {"/bin/sh", "-c"};
  options.time_limit_seconds = 1;
  const auto start = std::chrono::steady_clock::now();
  const run_result r = run_program("echo started; exec sleep 60", options);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(r.hung);
  EXPECT_EQ(r.out, "started\n");
  EXPECT_EQ(r.signal, SIGKILL);
  EXPECT_LT(took, 5s);
}

struct probe_case {
  const char* refused_setup;         // ALEATAB_REFUSE
  std::vector<std::string> sandbox;  // system calls refused
  long long descriptors;             // RLIMIT_NOFILE, or -1; 4 leaves one free, and a pipe
                                     // needs two
  bool answers;                      // whether some probe is left to answer
};

// The probe of the page above a faulting address, each with what it needs taken
// away: a read under the fault handler (gone when SIGBUS's handler or the
// unblocking is refused), then a pipe (gone with the descriptors, or the pipe
// calls refused), then process_vm_readv (refused, as container profiles refuse
// it). While one is left, every report is right; with none, the page is taken
// for unreadable. The privileged-instruction decoder reads the bytes the
// processor has just run, which need none.
TEST(RefusedProbe, EachProbeLeftGivesTheRightReport) {
  const std::string access = "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION";
  const std::string overflow = "STORAGE_ERROR : stack overflow (or erroneous memory access)";
  const std::string privileged = "PROGRAM_ERROR : EXCEPTION_PRIV_INSTRUCTION";
  const std::vector<std::string> no_pipe = {"pipe", "pipe2"};
  const std::vector<std::string> no_copy = {"process_vm_readv"};
  const std::vector<std::string> neither = {"pipe", "pipe2", "process_vm_readv"};
  const probe_case cases[] = {
      {"", {}, -1, true},
      {"", neither, -1, true},
      {"", no_copy, 4, true},
      {"sigaction=7", {}, -1, true},
      {"sigprocmask", {}, -1, true},
      {"sigaction=7", no_pipe, -1, true},
      {"sigaction=7", {}, 4, true},
      {"sigaction=7", no_copy, -1, true},
      {"sigaction=7", neither, -1, false},
      {"sigprocmask", no_copy, 4, false},
  };
  const bool x86 = listed(listed_fault_cases(), "privileged");
  for (const probe_case& c : cases) {
    if ((!c.sandbox.empty() || c.descriptors >= 0) && !can_refuse_calls()) continue;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's run-time needs descriptors of its own to start.
    if (c.descriptors >= 0) continue;
#endif
    std::vector<std::pair<const char*, std::string>> modes = {
        {"stack", c.answers ? overflow : access},
        {"page_above_readable", c.answers ? overflow : access},
        {"page_above_unreadable", access},
    };
    // The instruction's own bytes need no probe.
    if (x86) modes.push_back({"privileged", privileged});
    for (const auto& [mode, line] : modes) {
      run_options options;
      options.args = {mode};
      const char* sanitizer = std::getenv("ASAN_OPTIONS");
      options.env_set = {
          std::string("ALEATAB_REFUSE=") + c.refused_setup,
          std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":handle_segv=0"};
      options.refused_calls = c.sandbox;
      options.descriptor_limit = c.descriptors;
      std::string what = std::string(mode) + " / " + c.refused_setup + " /";
      for (const std::string& call : c.sandbox) what += " " + call;
      what += " / descriptors " + std::to_string(c.descriptors);
      expect_run(run_program(fixture("refused_setup"), options), {"   1 - \n", report(line), 1},
                 what);
    }
  }
}

// With no probe left at all, the decoder still reads every instruction that the
// processor ran on one page: each privileged one is told from the other causes
// of a general-protection fault. One that runs on into the next page needs that
// page asked about, and without an answer is taken for an access violation.
TEST(RefusedProbe, NoneLeftStillTellsEveryPrivilegedInstruction) {
  if (!can_refuse_calls()) GTEST_SKIP() << "no sandbox under an emulator";
  const std::string names = listed_fault_cases();
  if (!listed(names, "privileged")) GTEST_SKIP() << "no decoder on this processor";
  const std::string access = "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION";
  const std::string privileged = "PROGRAM_ERROR : EXCEPTION_PRIV_INSTRUCTION";
  std::istringstream lines(names);
  int privileged_cases = 0;
  for (std::string mode; std::getline(lines, mode);) {
    const bool priv = mode == "privileged" || mode.starts_with("priv_");
    if (!priv && !mode.starts_with("gp_")) continue;
    privileged_cases += priv;
    run_options options;
    options.args = {mode};
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    options.env_set = {
        "ALEATAB_REFUSE=sigaction=7",
        std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":handle_segv=0"};
    options.refused_calls = {"pipe", "pipe2", "process_vm_readv"};
    const bool told = priv && mode != "priv_across_pages";
    expect_run(run_program(fixture("refused_setup"), options),
               {"   1 - \n", report(told ? privileged : access), 1}, mode);
  }
  // hlt, the 28 of the table of privileged instructions (27 in 32-bit mode,
  // without swapgs), and the two at a page's end.
  EXPECT_EQ(privileged_cases, sizeof(void*) == 8 ? 31 : 30);
}

}  // namespace
