/*
 * Runs a program in a forked child and gathers its output bytes and its end. The argument and
 * environment strings are built before the fork; the child then applies the options to itself, in
 * an order that matters, and executes the program. The parent meanwhile drains the pipes against a
 * deadline, reaps the child and completes the result. A failure checked in the parent throws,
 * while one checked in the child can only show as exit status 125, 126 or 127.
 */
#include "subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "seccomp_refusal.h"

extern char** environ;

namespace {

// Reads errno, so it must be called straight after the failed call, before anything else can
// change it.
void fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + strerror(errno));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::string data;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
    std::fclose(f);
  }
  return data;
}

using steady = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait for ever". Fractions are cut off:
// with 0.9 ms left the result is 0.
int milliseconds_until(steady::time_point t) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - steady::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Drains both pipes together, so that neither side can block the child. A child still running at
// the time limit is killed; should something else hold its pipes open, they are given up a
// second later.
void collect(int out_fd, int err_fd, std::string& out, std::string& err, pid_t pid,
             int time_limit_seconds, bool& hung) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  // A descriptor of -1 marks a stream that is not collected: poll skips negative entries and
  // reports no events for them, so it must not be counted either.
  int open_count = (out_fd >= 0) + (err_fd >= 0);
  steady::time_point deadline = steady::now() + std::chrono::seconds(time_limit_seconds);
  while (open_count > 0) {
    const int ready = poll(fds, 2, milliseconds_until(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    if (ready == 0) {
      // The first timeout kills the child and grants one more second, in which output still in the
      // pipes is read; the second timeout ends the loop.
      if (hung) break;
      hung = true;
      kill(pid, SIGKILL);
      deadline = steady::now() + std::chrono::seconds(1);
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      // Tests for any event, not POLLIN alone: when the writer goes away poll may report only
      // POLLHUP, and the read that returns 0 is what closes the entry.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

// qemu-user, acting for the program on a signal whose default action dumps core, writes a line
// of its own on standard error, even where no core is written. The line is the emulator's, not
// the program's.
void drop_emulator_notice(run_result& r) {
  const std::string notice = "qemu: uncaught target signal ";
  if (*ALEATAB_EMULATOR == '\0' || r.signal == 0 || r.err.empty() || r.err.back() != '\n') return;
  // The search starts before the final newline, to find the one that ends the previous line. For
  // "a\nqemu: ...\n" it finds index 1, so start is 2 and "a\n" is kept. For a lone "\n", size() -
  // 2 wraps to npos, the whole string is searched, start becomes 1 and nothing matches.
  const std::size_t line = r.err.find_last_of('\n', r.err.size() - 2);
  const std::size_t start = line == std::string::npos ? 0 : line + 1;
  if (r.err.compare(start, notice.size(), notice) == 0) r.err.erase(start);
}

}  // namespace

void send_signal(pid_t pid, int signo, sender how) {
  switch (how) {
    case sender::kill:
      kill(pid, signo);
      break;
    case sender::sigqueue:
      sigqueue(pid, signo, sigval{});
      break;
    case sender::tgkill:
      // A process's main thread has the process id as its thread id, hence pid twice.
      syscall(SYS_tgkill, pid, pid, signo);
      break;
  }
}

std::vector<std::string> command_line(const std::string& program,
                                      const std::vector<std::string>& args) {
  // ALEATAB_EMULATOR is empty in a build for this machine's own processor.
  std::vector<std::string> line;
  if (*ALEATAB_EMULATOR != '\0') line.push_back(ALEATAB_EMULATOR);
  line.push_back(program);
  line.insert(line.end(), args.begin(), args.end());
  return line;
}

std::vector<std::string> emulator_launcher(const std::vector<std::string>& options) {
  // The empty result makes run_program fall back to command_line, so a native build ignores the
  // options.
  if (*ALEATAB_EMULATOR == '\0') return {};
  std::vector<std::string> line = {ALEATAB_EMULATOR};
  line.insert(line.end(), options.begin(), options.end());
  return line;
}

run_result run_program(const std::string& program, const run_options& options) {
  // A launcher replaces the emulator prefix that command_line would add, so under an emulator it
  // has to name the emulator itself, as emulator_launcher does.
  std::vector<std::string> argv_strings = options.launcher;
  if (argv_strings.empty()) {
    argv_strings = command_line(program, options.args);
  } else {
    argv_strings.push_back(program);
    argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
  }
  std::vector<char*> argv;
  // These pointers lead into argv_strings, which must not change from here until exec; the same
  // holds for env_strings below.
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_strings;
  for (char** e = options.empty_environment ? nullptr : environ; e != nullptr && *e != nullptr;
       ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool drop = false;
    for (const std::string& u : options.env_unset) drop = drop || u == name;
    // An inherited variable that env_set also names is dropped, so the program never sees two
    // entries: with "A=1" inherited and "A=2" set, only "A=2" remains. A name in both env_unset
    // and env_set ends up set.
    for (const std::string& s : options.env_set) drop = drop || s.substr(0, s.find('=')) == name;
    if (!drop) env_strings.push_back(entry);
  }
  env_strings.insert(env_strings.end(), options.env_set.begin(), options.env_set.end());
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  // Close-on-exec keeps the original pipe ends out of the program; the copies dup2 makes on 1 and
  // 2 do not carry the flag and survive.
  if (pipe2(err_pipe, O_CLOEXEC) != 0) fail("pipe");
  std::string out_file;
  if (options.stdout_to == output_target::pipe || options.stdout_to == output_target::broken_pipe) {
    if (pipe2(out_pipe, O_CLOEXEC) != 0) fail("pipe");
  }
  if (options.stdout_to == output_target::broken_pipe) {
    // Closed before the fork, so that the child inherits no reader either and its writes find the
    // pipe broken.
    close(out_pipe[0]);
    out_pipe[0] = -1;
  }
  if (options.stdout_to == output_target::file) {
    char name[] = "/tmp/aleatab_out_XXXXXX";
    // Created before the fork so that both processes know the path: the child reopens it for
    // writing, the parent reads it after the end.
    const int fd = mkstemp(name);
    if (fd < 0) fail("mkstemp");
    close(fd);
    out_file = name;
  }

  const pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    // Exec keeps ignored signals ignored, so a SIGPIPE ignored in the test process would otherwise
    // stay so in the program.
    signal(SIGPIPE, SIG_DFL);
    if (options.hostile_signals) {
      sigset_t faults;
      sigemptyset(&faults);
      for (int signo : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) {
        signal(signo, SIG_IGN);
        sigaddset(&faults, signo);
      }
      // Both the blocked mask and the ignored dispositions pass through exec.
      sigprocmask(SIG_BLOCK, &faults, nullptr);
    }
    int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    switch (options.stdout_to) {
      case output_target::pipe:
      case output_target::broken_pipe:
        dup2(out_pipe[1], 1);
        break;
      case output_target::dev_full:
        dup2(open("/dev/full", O_WRONLY), 1);
        break;
      case output_target::closed:
        close(1);
        break;
      case output_target::file:
        dup2(open(out_file.c_str(), O_WRONLY | O_TRUNC), 1);
        if (options.file_size_limit >= 0) {
          rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                          static_cast<rlim_t>(options.file_size_limit)};
          setrlimit(RLIMIT_FSIZE, &limit);
        }
        break;
    }
    dup2(err_pipe[1], 2);
    if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0) {
      // _exit rather than exit: the child must not run the test process's exit handlers or flush
      // its copy of the stdio buffers.
      _exit(126);
    }
    if (options.fixed_addresses && personality(ADDR_NO_RANDOMIZE) == -1) _exit(125);
    if (options.descriptor_limit >= 0) {
      // Descriptors the test itself inherited (from CTest, say) would count against the limit.
      close_range(3, ~0u, 0);
      const rlimit limit = {static_cast<rlim_t>(options.descriptor_limit),
                            static_cast<rlim_t>(options.descriptor_limit)};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(125);
    }
    // Set before the signal below is sent, since the limit decides whether the kernel records that
    // signal's sender.
    if (options.sigpending_limit >= 0) {
      const rlimit limit = {static_cast<rlim_t>(options.sigpending_limit),
                            static_cast<rlim_t>(options.sigpending_limit)};
      if (setrlimit(RLIMIT_SIGPENDING, &limit) != 0) _exit(125);
    }
    if (options.pending_signal != 0) {
      // Exec keeps the process id, the signal mask and what is pending: the program starts with
      // a signal that names its own process as the sender.
      sigset_t pending;
      sigemptyset(&pending);
      sigaddset(&pending, options.pending_signal);
      sigprocmask(SIG_BLOCK, &pending, nullptr);
      send_signal(getpid(), options.pending_signal, options.pending_sender);
      sigpending(&pending);
      if (sigismember(&pending, options.pending_signal) != 1) _exit(125);
    }
    // Comes after the pending signal, because sending that uses getpid and possibly tgkill, which
    // the filter may refuse.
    if (!options.refused_calls.empty() && !refuse_calls(options.refused_calls)) _exit(125);
    // Last, as this process's own stack may be larger than the limit already.
    if (options.stack_limit >= 0) {
      const rlimit limit = {static_cast<rlim_t>(options.stack_limit),
                            static_cast<rlim_t>(options.stack_limit)};
      if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(125);
    }
    execve(argv[0], argv.data(), envp.data());
    // execve does not search PATH, so a bare name such as "wine" fails with ENOENT and is looked
    // up here. The search uses this process's own PATH, not the one in envp.
    if (errno == ENOENT) execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }

  // The parent must give up its write ends, or the pipes would never reach end of file and collect
  // would run to its time limit.
  if (out_pipe[1] >= 0) close(out_pipe[1]);
  close(err_pipe[1]);
  run_result result{};
  collect(out_pipe[0], err_pipe[0], result.out, result.err, pid, options.time_limit_seconds,
          result.hung);
  if (result.hung) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // Needs result.signal, so it follows the decoding of the status.
  drop_emulator_notice(result);
  if (!out_file.empty()) {
    result.out = read_file(out_file);
    unlink(out_file.c_str());
  }
  return result;
}
