/* Peak memory of a program's own run: runs it once with standard output on /dev/null and prints,
 * in KiB, the high-water mark of its resident set (VmHWM), read just before it exits, and then
 * the page faults (minor and major) that the run took from its exec on.
 *
 * getrusage's ru_maxrss is not used: at exec the kernel folds the high-water mark of the image
 * being replaced (the launcher's forked copy) into the child's figure, so any launcher bigger than
 * the program hides it (/usr/bin/time reports some 500 KiB for a 9 KiB program that touches three
 * pages). Stopping the child at its exit with ptrace and reading /proc/PID/status gives the
 * program's own figure.
 *
 * The resident set of a small static program is mostly its file's pages, mapped many at a time
 * around each page it touches, as many as the page cache holds them together; how the file came
 * into the page cache (written by the linker, or read from the disk) changes the figure by tens of
 * KiB. So `peak_rss --evict FILE...` drops the files' pages from the page cache, and the next run
 * reads each afresh, as it would an installed program.
 *
 * The faults are those of /proc/PID/stat at the stop at exit less those that the child had taken
 * before it called exec (its own getrusage, passed through a pipe): the exec's own faults (the
 * arguments and environment written onto the new stack) are the program's, as any run's are.
 *
 * usage: peak_rss PROGRAM [ARG...]     exit status 0, or 2 when the measurement failed
 *        peak_rss --evict FILE...      exit status 0, or 2 when a file could not be evicted */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

static int evict(int count, char** files) {
  int status = 0;
  for (int i = 0; i < count; ++i) {
    const int fd = open(files[i], O_RDONLY);
    /* Only clean pages can be dropped: write the file back first. */
    if (fd < 0 || fdatasync(fd) != 0 || posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
      fprintf(stderr, "peak_rss: cannot evict %s\n", files[i]);
      status = 2;
    }
    if (fd >= 0) close(fd);
  }
  return status;
}

/* Minor plus major faults of the process so far: fields 10 and 12 of /proc/PID/stat, after the
 * command's closing parenthesis. */
static long faults_so_far(pid_t pid) {
  char path[64], line[1024];
  snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
  FILE* stat = fopen(path, "r");
  if (stat == NULL) return -1;
  const int got = fgets(line, sizeof line, stat) != NULL;
  fclose(stat);
  const char* rest = got ? strrchr(line, ')') : NULL;
  long minor, major;
  if (rest == NULL || sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %ld %*u %ld", &minor, &major) != 2)
    return -1;
  return minor + major;
}

static long vm_hwm_kib(pid_t pid) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* status = fopen(path, "r");
  if (status == NULL) return -1;
  long kib = -1;
  while (fgets(line, sizeof line, status) != NULL) {
    if (strncmp(line, "VmHWM:", 6) == 0) kib = strtol(line + 6, NULL, 10);
  }
  fclose(status);
  return kib;
}

int main(int argc, char** argv) {
  if (argc >= 2 && strcmp(argv[1], "--evict") == 0) return evict(argc - 2, argv + 2);
  if (argc < 2) {
    fprintf(stderr, "usage: %s PROGRAM [ARG...] | --evict FILE...\n", argv[0]);
    return 2;
  }
  int before_exec[2];
  if (pipe(before_exec) != 0) return 2;
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(127);
    ptrace(PTRACE_TRACEME, 0, NULL, NULL);
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const long taken = usage.ru_minflt + usage.ru_majflt;
    if (write(before_exec[1], &taken, sizeof taken) != sizeof taken) _exit(127);
    close(before_exec[0]);
    close(before_exec[1]);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  close(before_exec[1]);
  long faults_before_exec = -1;
  if (read(before_exec[0], &faults_before_exec, sizeof faults_before_exec) !=
      sizeof faults_before_exec)
    return 2;
  close(before_exec[0]);
  int status;
  /* The stop at exec; from there on to the stop at exit, where the image is still whole. */
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return 2;
  if (ptrace(PTRACE_SETOPTIONS, pid, NULL, (void*)(long)(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)) !=
      0) {
    return 2;
  }
  long kib = -1;
  long faults = -1;
  int signal_to_pass = 0;
  for (;;) {
    ptrace(PTRACE_CONT, pid, NULL, (void*)(long)signal_to_pass);
    if (waitpid(pid, &status, 0) != pid) return 2;
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    signal_to_pass = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      kib = vm_hwm_kib(pid);
      faults = faults_so_far(pid);
    } else if (WIFSTOPPED(status)) {
      signal_to_pass = WSTOPSIG(status); /* a signal of the program's own: delivered as it came */
    }
  }
  if (kib < 0 || faults < 0 || !WIFEXITED(status)) return 2;
  printf("%ld %ld\n", kib, faults - faults_before_exec);
  return 0;
}
