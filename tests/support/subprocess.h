// Runs a program as a user would and collects what it shows: its standard output and standard
// error bytes and how it ended.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The ways a process sends a signal, each with the code the receiver sees.
enum class sender { kill, sigqueue, tgkill };  // SI_USER, SI_QUEUE, SI_TKILL

// Sends `signo` to process `pid` (to its main thread, for tgkill).
void send_signal(pid_t pid, int signo, sender how);

enum class output_target {
  pipe,         // collected
  dev_full,     // every write fails with ENOSPC
  closed,       // descriptor 1 closed
  broken_pipe,  // a pipe whose reader has already gone
  file,         // a regular file, collected afterwards; see file_size_limit
};

struct run_options {
  std::vector<std::string> args;       // after the program's name
  std::vector<std::string> env_set;    // "NAME=value", added to the test's own environment
  std::vector<std::string> env_unset;  // names removed from it
  std::vector<std::string> launcher;   // put before the program, e.g. {"wine"}
  output_target stdout_to = output_target::pipe;
  long long file_size_limit = -1;   // RLIMIT_FSIZE in bytes for output_target::file
  std::string working_directory;    // empty: the test's own
  bool hostile_signals = false;     // start with the fault signals blocked and ignored
  bool empty_environment = false;   // env_set alone, nothing of the test's own environment
  long long stack_limit = -1;       // RLIMIT_STACK in bytes, or -1 for the test's own
  bool fixed_addresses = false;     // address-space randomisation off, as `setarch -R` does
  long long descriptor_limit = -1;  // RLIMIT_NOFILE, or -1 for the test's own; set, only the
                                    // standard descriptors are passed on
  // System calls a sandbox refuses with EPERM, by name (see seccomp_refusal.h).
  std::vector<std::string> refused_calls;
  int time_limit_seconds = 20;  // then the program is killed, and run_result::hung says so
  // RLIMIT_SIGPENDING, or -1 for the test's own. At 0 the kernel records the sender of no signal
  // but kill's.
  long long sigpending_limit = -1;
  // A signal that the process starting the program sends to itself with pending_sender, blocked,
  // just before exec: the program starts with it pending (0: none).
  int pending_signal = 0;
  sender pending_sender = sender::kill;
};

struct run_result {
  std::string out;  // standard output (pipe or file targets)
  std::string err;  // standard error
  int exit_status;  // -1 when ended by a signal
  int signal;       // the signal that ended it, or 0
  bool hung;        // still running at the time limit, and killed
};

run_result run_program(const std::string& program, const run_options& options = {});

// The arguments that start `program` with `args`: in a build for another processor, under its
// emulator (run_program starts every program so, unless it is given a launcher).
std::vector<std::string> command_line(const std::string& program,
                                      const std::vector<std::string>& args = {});

// A launcher (run_options::launcher) that starts a program under this build's emulator with
// `options` of the emulator's own; empty in a build that runs its programs natively.
std::vector<std::string> emulator_launcher(const std::vector<std::string>& options);
