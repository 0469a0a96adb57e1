/* Peak memory of a program's own run: runs it with standard output on /dev/null and prints, in
 * KiB, the high-water mark of its resident set (VmHWM), read just before it exits.
 *
 * getrusage's ru_maxrss is not used: at exec the kernel folds the high-water mark of the image
 * being replaced (the launcher's forked copy) into the child's figure, so any launcher bigger than
 * the program hides it (/usr/bin/time reports about 500 KiB for a 9 KiB program that touches three
 * pages). Stopping the child at its exit with ptrace and reading /proc/PID/status gives the
 * program's figure alone.
 *
 * usage: peak_rss PROGRAM [ARG...]   exit status: 0, or 2 when the measurement failed */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

static long vm_hwm_kib(pid_t pid) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE *status = fopen(path, "r");
  if (status == NULL) return -1;
  long kib = -1;
  while (fgets(line, sizeof line, status) != NULL) {
    if (strncmp(line, "VmHWM:", 6) == 0) kib = strtol(line + 6, NULL, 10);
  }
  fclose(status);
  return kib;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s PROGRAM [ARG...]\n", argv[0]);
    return 2;
  }
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(127);
    ptrace(PTRACE_TRACEME, 0, NULL, NULL);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status;
  /* The stop at exec, then on to the stop at exit, where the image is still whole. */
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return 2;
  ptrace(PTRACE_SETOPTIONS, pid, NULL, (void *)(long)(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
  long kib = -1;
  for (;;) {
    ptrace(PTRACE_CONT, pid, NULL, NULL);
    if (waitpid(pid, &status, 0) != pid) return 2;
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) kib = vm_hwm_kib(pid);
  }
  if (kib < 0 || !WIFEXITED(status)) return 2;
  printf("%ld\n", kib);
  return 0;
}
