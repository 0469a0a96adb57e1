// Signals that are no processor fault, faults inside the report path, and a
// set-up that a sandbox refuses: the program as a hostile environment meets it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/perf_event.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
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

// The run-time's own raise is taken once: a signal of the same kind that another process sends
// while the raise's report is being written is that process's, and ends the run.
TEST(SentSignal, AfterTheRunTimesOwnRaiseTheSameSignalSentIsAnothers) {
  const std::pair<const char*, int> raises[] = {{"raised_divide", SIGFPE},
                                                {"raised_access", SIGSEGV}};
  for (const auto& [mode, signo] : raises) {
    const std::string full =
        report(signo == SIGFPE ? "CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO"
                               : "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION");
    const std::size_t room = 9;
    const blocked_run r =
        run_blocked(fixture("fault_cases"), {mode}, 2, room, room, signo, sender::kill);
    EXPECT_FALSE(r.hung) << mode;
    EXPECT_EQ(r.slow, full.substr(0, room)) << mode;
    EXPECT_EQ(r.other, "   1 - \n") << mode;
    EXPECT_EQ(r.signal, signo) << mode;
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

// A fault signal that the program raises on itself through the run-time, when
// the pending-signal limit leaves the kernel no room to record its sender (all
// but kill's), comes without one: it is the program's own all the same, and
// reported as it is with its sender. So is a zero divisor, where a division
// helper finds it.
TEST(OwnSignal, ReportedWhenTheKernelRecordsNoSender) {
  const std::string divide = "CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO";
  const std::string access = "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION";
  const std::string unhandled = "PROGRAM_ERROR : unhandled signal";
  const std::pair<const char*, std::string> cases[] = {
      {"raised_divide", divide},     {"raised_access", access},  {"raised_bus", access},
      {"raised_illegal", unhandled}, {"raised_trap", unhandled}, {"divide", divide},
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

// How a test sends a signal to a program it holds right after a write: the three calls of
// subprocess.h, a sigqueue whose record names the program itself as its sender (what
// rt_sigqueueinfo lets any process of the same user write), and a pidfd.
enum class sent_by { kill, sigqueue, tgkill, forged_pid, pidfd };
const char* const sent_by_names[] = {"kill", "sigqueue", "tgkill", "a forged pid", "pidfd"};

// A performance event that this process attaches to `pid`, which traps (SIGTRAP, TRAP_PERF) after
// every 100 microseconds that the program runs; -1 where the kernel refuses it.
int attach_trapping_event(pid_t pid) {
  perf_event_attr attr = {};
  attr.size = sizeof attr;
  attr.type = PERF_TYPE_SOFTWARE;
  attr.config = PERF_COUNT_SW_TASK_CLOCK;
  attr.sample_period = 100000;
  attr.sigtrap = 1;
  attr.remove_on_exec = 1;
  attr.exclude_kernel = 1;
  return static_cast<int>(syscall(SYS_perf_event_open, &attr, pid, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

int open_pidfd(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

void send_from_here(pid_t pid, int signo, sent_by how) {
  switch (how) {
    case sent_by::kill:
      send_signal(pid, signo, sender::kill);
      break;
    case sent_by::sigqueue:
      send_signal(pid, signo, sender::sigqueue);
      break;
    case sent_by::tgkill:
      send_signal(pid, signo, sender::tgkill);
      break;
    case sent_by::forged_pid: {
      siginfo_t info = {};
      info.si_signo = signo;
      info.si_code = SI_QUEUE;
      info.si_pid = pid;
      info.si_uid = getuid();
      syscall(SYS_rt_sigqueueinfo, pid, signo, &info);
      break;
    }
    case sent_by::pidfd: {
      const int fd = open_pidfd(pid);
      syscall(SYS_pidfd_send_signal, fd, signo, nullptr, 0);
      close(fd);
      break;
    }
  }
}

// A run of the fixture signal_after_write, stopped right after write `write` of standard output
// (from 1), where it does `then` with signal `signo` (see the fixture). For "wait" the test
// sends the signal `how` there, once, or as a storm from several threads until the program has
// ended; the program is then let go on.
struct stopped_run_options {
  int write;
  const char* then;
  int signo;
  sent_by how = sent_by::kill;
  bool storm = false;
  long long sigpending_limit = -1;  // RLIMIT_SIGPENDING, or -1 for the test's own
  // The program in a process-id namespace of its own, below a small init, and the signal sent
  // from this one, its ancestor's, where the sender has no id.
  bool own_namespace = false;
};

struct stopped_run {
  run_result r;
  bool skipped = false;  // no process-id namespace to be had, or no performance event
};

// Moves each descriptor to its place in the child, whatever numbers the pipes were given, and
// closes the pipes' descriptors as they were: the program's init in a namespace of its own, which
// does not exec, would hold the test's ends open too.
void place_descriptors(const std::vector<std::pair<int, int>>& moves,
                       const std::vector<int>& pipes) {
  std::vector<std::pair<int, int>> high;
  for (const auto& [from, to] : moves) high.push_back({fcntl(from, F_DUPFD_CLOEXEC, 100), to});
  for (int fd : pipes) close(fd);
  for (const auto& [from, to] : high) dup2(from, to);
}

std::string children_of(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::string first;
  file >> first;
  return first;
}

void storm(int fd, int signo, bool queued, const std::atomic<bool>& stop) {
  siginfo_t info = {};
  info.si_signo = signo;
  info.si_code = SI_QUEUE;
  info.si_uid = getuid();
  while (!stop.load() &&
         syscall(SYS_pidfd_send_signal, fd, signo, queued ? &info : nullptr, 0) == 0) {
  }
}

stopped_run run_stopped(const stopped_run_options& o) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) env_strings.push_back(*e);
  env_strings.push_back("ALEATAB_AFTER_WRITE=" + std::to_string(o.write));
  env_strings.push_back(std::string("ALEATAB_THEN=") + o.then);
  env_strings.push_back("ALEATAB_SIGNAL=" + std::to_string(o.signo));
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> strings = command_line(fixture("signal_after_write"));
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  int out[2], err[2], announce[2], go_on[2], status[2];
  for (int* p : {out, err, announce, go_on, status}) {
    if (pipe2(p, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
  }
  const pid_t child = fork();
  if (child == 0) {
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (o.sigpending_limit >= 0) {
      const rlimit limit = {static_cast<rlim_t>(o.sigpending_limit),
                            static_cast<rlim_t>(o.sigpending_limit)};
      if (setrlimit(RLIMIT_SIGPENDING, &limit) != 0) _exit(125);
    }
    signal(SIGPIPE, SIG_DFL);
    place_descriptors(
        {{open("/dev/null", O_RDONLY), 0},
         {out[1], 1},
         {err[1], 2},
         {announce[1], 3},
         {go_on[0], 4}},
        {out[0], out[1], err[0], err[1], announce[0], announce[1], go_on[0], go_on[1], status[0]});
    if (o.own_namespace) {
      // Without root, a user namespace of its own first, where the kernel allows one.
      if (unshare(CLONE_NEWPID) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) _exit(77);
      const pid_t init = fork();
      if (init == 0) {
        const pid_t program_pid = fork();
        if (program_pid == 0) {
          execve(argv[0], argv.data(), envp.data());
          _exit(127);
        }
        int wait_status = 0;
        waitpid(program_pid, &wait_status, 0);
        if (write(status[1], &wait_status, sizeof wait_status) != sizeof wait_status) _exit(1);
        _exit(0);
      }
      int init_status = 0;
      waitpid(init, &init_status, 0);
      _exit(0);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  close(announce[1]);
  close(go_on[0]);
  close(status[1]);

  stopped_run s;
  std::atomic<bool> stop = false;
  std::vector<std::thread> senders;
  int pidfd = -1;
  pid_t program_pid = child;
  pollfd ready = {announce[0], POLLIN, 0};
  char byte;
  int event = -1;
  if (std::strcmp(o.then, "spin") == 0 && poll(&ready, 1, 10000) == 1 &&
      read(announce[0], &byte, 1) == 1) {
    event = attach_trapping_event(program_pid);
    if (event < 0) {
      s.skipped = true;
      kill(program_pid, SIGKILL);
    }
  }
  if (std::strcmp(o.then, "wait") == 0 && poll(&ready, 1, 10000) == 1 &&
      read(announce[0], &byte, 1) == 1) {
    if (o.own_namespace) program_pid = std::stoi(children_of(std::stoi(children_of(child))));
    if (o.storm) {
      pidfd = open_pidfd(program_pid);
      for (int k = 0; k < 4; ++k) {
        senders.emplace_back(storm, pidfd, o.signo, o.how == sent_by::sigqueue, std::cref(stop));
      }
    } else {
      send_from_here(program_pid, o.signo, o.how);
    }
  }
  // A storm goes on until the program has ended: it is let go on only once it has.
  if (!o.storm) close(go_on[1]);
  close(announce[0]);

  // The output is far smaller than a pipe holds: it is read once the run has ended.
  const int child_fd = open_pidfd(child);
  pollfd ended = {child_fd, POLLIN, 0};
  s.r.hung = poll(&ended, 1, 20000) != 1;
  close(child_fd);
  if (s.r.hung) {
    kill(program_pid, SIGKILL);
    kill(child, SIGKILL);
  }
  if (o.storm) close(go_on[1]);
  s.r.out = drain(out[0]);
  s.r.err = drain(err[0]);
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  stop = true;
  for (std::thread& t : senders) t.join();
  if (pidfd >= 0) close(pidfd);
  if (event >= 0) close(event);
  if (o.own_namespace) {
    s.skipped = WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 77;
    if (read(status[0], &wait_status, sizeof wait_status) != sizeof wait_status) wait_status = 0;
  }
  close(status[0]);
  s.r.exit_status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  s.r.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
  return s;
}

constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

// The writes of a normal run, the first `k` of them.
std::string first_writes(int k) {
  return written_before(k + 1);
}

// A fault signal that the program did not raise ends it by that signal, wherever its sender is,
// whatever the kernel recorded of it: at the pending-signal limit none but kill's, and a forged
// one as readily as the true one. Sent right after a write, before the channel has its result,
// it leaves exactly what the writes so far wrote: no report, no line end of a completion.
TEST(SentSignal, RightAfterAWriteEndsTheRunWhateverItsSender) {
  for (int signo : fault_signals) {
    for (sent_by how :
         {sent_by::kill, sent_by::sigqueue, sent_by::tgkill, sent_by::forged_pid, sent_by::pidfd}) {
      for (long long limit : {-1LL, 0LL}) {
        // After a row's number, in the middle of its line; after a row's line end.
        for (int k : {2, 9}) {
          stopped_run_options o = {k, "wait", signo};
          o.how = how;
          o.sigpending_limit = limit;
          const run_result r = run_stopped(o).r;
          expect_ended_by(r, signo, first_writes(k),
                          std::string(strsignal(signo)) + " by " +
                              sent_by_names[static_cast<int>(how)] + ", limit " +
                              std::to_string(limit) + ", after write " + std::to_string(k));
        }
      }
    }
  }
}

// From an ancestor's process-id namespace (a container's supervisor), the kernel gives the
// sender's id as 0: the program in a namespace of its own ends by the signal all the same.
TEST(SentSignal, FromAnAncestorsNamespaceEndsTheRun) {
  for (int signo : fault_signals) {
    for (sent_by how : {sent_by::kill, sent_by::sigqueue, sent_by::pidfd}) {
      stopped_run_options o = {3, "wait", signo};
      o.how = how;
      o.own_namespace = true;
      const stopped_run s = run_stopped(o);
      if (s.skipped) {
        GTEST_SKIP() << "no process-id namespace can be made here: unshare refused it, and a "
                        "user namespace to make it in";
      }
      expect_ended_by(s.r, signo, first_writes(3),
                      std::string(strsignal(signo)) + " by " +
                          sent_by_names[static_cast<int>(how)] + " from the parent namespace");
    }
  }
}

// A storm of one fault signal, sent by four threads as fast as they can, ends the run by that
// signal: the handler blocks the fault signals, so that none nests on the fault stack.
TEST(SentSignal, AStormEndsTheRunByItsSignal) {
  for (int signo : fault_signals) {
    for (sent_by how : {sent_by::kill, sent_by::sigqueue}) {
      for (long long limit : {-1LL, 0LL}) {
        stopped_run_options o = {5, "wait", signo};
        o.how = how;
        o.storm = true;
        o.sigpending_limit = limit;
        expect_ended_by(run_stopped(o).r, signo, first_writes(5),
                        std::string("a storm of ") + strsignal(signo) + " by " +
                            (how == sent_by::kill ? "kill" : "sigqueue") + ", limit " +
                            std::to_string(limit));
      }
    }
  }
}

// A trap of a performance event that another process attached to the program is that process's:
// the kernel gives it a code of its own, but for no instruction of the program.
TEST(SentSignal, APerformanceEventsTrapEndsTheRun) {
  const stopped_run s = run_stopped({4, "spin", SIGTRAP});
  if (s.skipped) GTEST_SKIP() << "the kernel attaches no trapping performance event here";
  expect_ended_by(s.r, SIGTRAP, first_writes(4), "a performance event's trap");
}

// A fault signal raised by code that does not go through the run-time's raise, or sent by the
// process to itself with kill, is no fault the program knows of: it ends the run by the signal.
TEST(SentSignal, ARaiseTheRunTimeDidNotRecordEndsTheRun) {
  for (int signo : fault_signals) {
    for (const char* then : {"bare_raise", "kill_self"}) {
      for (long long limit : {-1LL, 0LL}) {
        stopped_run_options o = {6, then, signo};
        o.sigpending_limit = limit;
        expect_ended_by(
            run_stopped(o).r, signo, first_writes(6),
            std::string(strsignal(signo)) + " by " + then + ", limit " + std::to_string(limit));
      }
    }
  }
}

// What the completion adds after a fault that the program takes for its own, right after write
// k returned and before the channel had its result: a line end where that write left the line
// unfinished, none where it ended one.
std::string completed_after(int k) {
  const std::string out = first_writes(k);
  return out.back() == '\n' ? out : out + "\n";
}

// The program's own fault right after any write: the completion finds the line as the device
// has it, and gives an unfinished line exactly one line end.
TEST(OwnSignal, RightAfterAWriteTheCompletionAddsOneLineEndToAnUnfinishedLine) {
  const int writes = static_cast<int>(normal_writes().size());
  for (int k = 1; k <= writes; ++k) {
    const run_result r = run_stopped({k, "fault", 0}).r;
    expect_run(r, {completed_after(k), report("PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"), 1},
               "a fault after write " + std::to_string(k));
  }
}

// The run-time's own raise is the program's fault, reported, even where the kernel records no
// sender for it (the pending-signal limit at 0): with the line end of an unfinished line.
TEST(OwnSignal, TheRunTimesRaiseIsReportedAtThePendingLimit) {
  const std::pair<int, std::string> cases[] = {
      {SIGFPE, "CONSTRAINT_ERROR : EXCEPTION_INT_DIVIDE_BY_ZERO"},
      {SIGSEGV, "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
      {SIGBUS, "PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION"},
      {SIGILL, "PROGRAM_ERROR : unhandled signal"},
      {SIGTRAP, "PROGRAM_ERROR : unhandled signal"},
  };
  for (const auto& [signo, line] : cases) {
    for (long long limit : {-1LL, 0LL}) {
      for (int k : {1, 2, 5, 82}) {
        stopped_run_options o = {k, "raise", signo};
        o.sigpending_limit = limit;
        expect_run(run_stopped(o).r, {completed_after(k), report(line), 1},
                   std::string(strsignal(signo)) + " raised after write " + std::to_string(k) +
                       ", limit " + std::to_string(limit));
      }
    }
  }
}

// A run of signal_after_write that sends itself `signo` with kill after write 3, traced: at the
// entry of the call that gives the signal its default action again (an rt_sigaction whose handler
// is SIG_DFL), the signals the program then blocks are read, and the call is refused with EPERM
// when `refuse_reset`. The trace needs the processor's registers: x86 alone.
struct traced_run {
  run_result r = {};
  bool reset_reached = false;
  std::uint64_t blocked_at_reset = 0;  // /proc's SigBlk there
};

#if defined(__x86_64__) || defined(__i386__)
using registers = user_regs_struct;
void get_registers(pid_t pid, registers& regs) {
  ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
}
void set_registers(pid_t pid, registers& regs) {
  ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
}
#else
struct registers {};
void get_registers(pid_t, registers&) {}
void set_registers(pid_t, registers&) {}
#endif
#if defined(__x86_64__)
constexpr bool can_trace = true;
long call_number(const user_regs_struct& regs) {
  return static_cast<long>(regs.orig_rax);
}
void skip_call(user_regs_struct& regs) {
  regs.orig_rax = ~0ull;
}
void set_result(user_regs_struct& regs, long result) {
  regs.rax = static_cast<unsigned long long>(result);
}
unsigned long second_argument(const user_regs_struct& regs) {
  return regs.rsi;
}
#elif defined(__i386__)
constexpr bool can_trace = true;
long call_number(const user_regs_struct& regs) {
  return regs.orig_eax;
}
void skip_call(user_regs_struct& regs) {
  regs.orig_eax = -1;
}
void set_result(user_regs_struct& regs, long result) {
  regs.eax = result;
}
unsigned long second_argument(const user_regs_struct& regs) {
  return static_cast<unsigned long>(regs.ecx);
}
#else
constexpr bool can_trace = false;
long call_number(const registers&) {
  return -1;
}
void skip_call(registers&) {}
void set_result(registers&, long) {}
unsigned long second_argument(const registers&) {
  return 0;
}
#endif

std::uint64_t blocked_signals(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigBlk:")) return std::stoull(line.substr(7), nullptr, 16);
  }
  return 0;
}

traced_run run_traced(int signo, bool refuse_reset) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) env_strings.push_back(*e);
  for (const char* v : {"ALEATAB_AFTER_WRITE=3", "ALEATAB_THEN=kill_self"})
    env_strings.push_back(v);
  env_strings.push_back("ALEATAB_SIGNAL=" + std::to_string(signo));
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = fixture("signal_after_write");
  char* argv[] = {path.data(), nullptr};
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    dup2(out[1], 1);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  close(out[1]);
  traced_run t;
  int status = 0;
  waitpid(pid, &status, 0);
  ptrace(PTRACE_SETOPTIONS, pid, nullptr,
         PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
  bool in_call = false;
  bool refusing = false;
  int deliver = 0;
  for (;;) {
    ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
    deliver = 0;
    if (waitpid(pid, &status, 0) != pid || WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
      registers regs;
      get_registers(pid, regs);
      if (!in_call && call_number(regs) == SYS_rt_sigaction) {
        errno = 0;
        const long handler =
            ptrace(PTRACE_PEEKDATA, pid, reinterpret_cast<void*>(second_argument(regs)), nullptr);
        if (errno == 0 && second_argument(regs) != 0 && handler == 0) {
          t.reset_reached = true;
          t.blocked_at_reset = blocked_signals(pid);
          if (refuse_reset) {
            skip_call(regs);
            set_registers(pid, regs);
            refusing = true;
          }
        }
      } else if (in_call && refusing) {
        set_result(regs, -EPERM);
        set_registers(pid, regs);
        refusing = false;
      }
      in_call = !in_call;
    } else if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
      in_call = true;  // the exit of execve follows
    } else if (WSTOPSIG(status) != SIGSTOP) {
      deliver = WSTOPSIG(status);
    }
  }
  t.r.out = drain(out[0]);
  t.r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  t.r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return t;
}

std::uint64_t signal_bit(int signo) {
  return std::uint64_t{1} << (signo - 1);
}

// While the handler runs on a sent signal, every fault signal is blocked: a storm of any of them
// waits instead of nesting on the fault stack, and the run ends by the signal that came first.
TEST(SentSignal, TheHandlerBlocksTheFaultSignalsUntilTheRunEnds) {
  if (!can_trace) GTEST_SKIP() << "the trace reads x86 registers";
  std::uint64_t all = 0;
  for (int signo : fault_signals) all |= signal_bit(signo);
  for (int signo : fault_signals) {
    const traced_run t = run_traced(signo, false);
    const std::string what = strsignal(signo);
    EXPECT_TRUE(t.reset_reached) << what;
    EXPECT_EQ(t.blocked_at_reset & all, all) << what;
    EXPECT_EQ(t.r.out, first_writes(3)) << what;
    EXPECT_EQ(t.r.signal, signo) << what;
  }
}

// Where a sandbox refuses to give a sent signal its default action again, the program makes the
// processor raise that signal while it is blocked, which the kernel ends by the signal whatever
// the handler: on x86 there is an instruction for each.
TEST(SentSignal, EndsByItsSignalWhereTheResetIsRefused) {
  if (!can_trace) GTEST_SKIP() << "the trace reads x86 registers";
  for (int signo : fault_signals) {
    const traced_run t = run_traced(signo, true);
    const std::string what = strsignal(signo);
    EXPECT_TRUE(t.reset_reached) << what;
    EXPECT_EQ(t.r.out, first_writes(3)) << what;
    EXPECT_EQ(t.r.exit_status, -1) << what;
    EXPECT_EQ(t.r.signal, signo) << what;
  }
}

}  // namespace
