// The product's calls of its C library and nothing else: the same start-up and exit (the C
// library's own), the same signal set-up, the first allocation with the allocator's release and
// block size linked in as the run-time links them, the three standard streams with standard
// output and standard error unbuffered, and the table's 82 pieces, constants, each one fwrite.
// It is linked as the product is and on its C library, so it makes the product's system calls
// (bench/run.sh compares the traces) and pays for every page that the C library itself touches
// in doing so: its allocator's first block, say, which floor_calls maps and never touches. A
// whole run over this floor is what the product's own code costs.
#include <malloc.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include "platform/fault_stack.h"
#include "table_pieces.h"

namespace {

void on_fault(int, siginfo_t*, void*) {}

void out(const char* bytes, size_t n) {
  if (fwrite(bytes, 1, n, stdout) != n) exit(1);
}

}  // namespace

int main() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);

  stack_t stack = {};
  stack.ss_sp = platform::fault_stack;  // the product's, where the product has it
  stack.ss_size = platform::fault_stack_size;
  sigaltstack(&stack, nullptr);
  struct sigaction filter = {};
  filter.sa_sigaction = on_fault;
  filter.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigset_t taken;
  sigemptyset(&taken);
  const int faults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
  for (int signo : faults) sigaddset(&taken, signo);
  filter.sa_mask = taken;
  for (int signo : faults) sigaction(signo, &filter, nullptr);
  sigprocmask(SIG_UNBLOCK, &taken, nullptr);

  // The run-time's first allocation, 24 bytes, under the limit it reads first; the release and
  // the block's size are the run-time's too, and what they bring of the allocator with them.
  if (getenv("VORK_MEMORY_LIMIT") != nullptr) return 2;
  void* volatile block = malloc(24);
  if (block == nullptr || malloc_usable_size(block) < 24) {
    free(block);
    return 1;
  }

  FILE* volatile input = stdin;  // the input channel's stream, never read
  (void)input;
  setvbuf(stdout, nullptr, _IONBF, 0);
  setvbuf(stderr, nullptr, _IONBF, 0);
  write_table(out);
  return 0;
}
