/* The product's own system calls and nothing else: the calls that a run of aleatab_k09, linked
 * with musl, makes from start to end, in the same order with the same arguments, but no C
 * library, no start-up code and no computation around them (the 82 pieces of the table are
 * constants). A whole run over this floor is what the product's own code and image cost beyond
 * the calls it cannot avoid making.
 *
 * The sequence is the one strace shows for the product; bench/run.sh compares the two traces
 * and says where they part, as they will when the product's start-up changes: this file then
 * follows it. On x86-64 and aarch64 (on i686, what differs in brackets):
 *   arch_prctl(ARCH_SET_FS) on x86-64 [set_thread_area], none on aarch64: the thread pointer
 *   set_tid_address                                      the C library's own thread record
 *   rt_sigaction of SIGPIPE and SIGXFSZ, ignored         start-up, the write errors
 *   sigaltstack of 64 KiB, rt_sigprocmask                the fault stack; the C library's own
 *   rt_sigaction of SEGV, BUS, FPE, ILL, TRAP; rt_sigprocmask   the fault filter
 *   brk(0), brk(+8 KiB), mmap(PROT_NONE) over the first page of the break   [mmap2]
 *   mmap of 4 KiB                                        the run-time's first allocation
 *   82 writev(1, [{"", 0}, {piece}], 2)                  the table, unbuffered
 *   exit_group(0) */
#include "raw_syscall.h"
#include "table_pieces.h"

enum {
  sig_ill = 4,
  sig_trap = 5,
  sig_bus = 7,
  sig_fpe = 8,
  sig_segv = 11,
  sig_pipe = 13,
  sig_xfsz = 25,
  sig_unblock = 1
};
enum { prot_none = 0, prot_read_write = 3, map_private_anonymous = 0x22, map_fixed = 0x10 };
#define SA_SIGINFO 4ul
#define SA_RESTORER 0x04000000ul
#define SA_ONSTACK 0x08000000ul

/* The kernel's sigaction, as rt_sigaction takes it, and its 64-bit signal set. */
struct kernel_sigaction {
  void (*handler)(int, void*, void*);
  unsigned long flags;
  void (*restorer)(void);
  unsigned long mask[64 / (8 * sizeof(long))];
};

struct alternate_stack {
  void* sp;
  int flags;
  size_t size;
};

void floor_restore_rt(void);
#if defined(__i386__)
void floor_restore(void);
#else
#define floor_restore floor_restore_rt
#endif

static void fault_handler(int signal, void* info, void* context) {
  (void)signal, (void)info, (void)context;
}

static long thread_block[32] __attribute__((aligned(64)));
static char fault_stack[65536] __attribute__((aligned(4096)));

static long map(long address, long size, long protection, long flags) {
#if defined(__i386__)
  return raw_syscall6(sys_mmap2, address, size, protection, flags, -1, 0);
#else
  return raw_syscall6(sys_mmap, address, size, protection, flags, -1, 0);
#endif
}

static void set_action(int signal, const struct kernel_sigaction* action) {
  raw_syscall6(sys_rt_sigaction, signal, (long)action, 0, sizeof action->mask, 0, 0);
}

static void unblock(unsigned long long signals) {
  unsigned long mask[64 / (8 * sizeof(long))];
  for (size_t k = 0; k < sizeof mask / sizeof mask[0]; ++k) {
    mask[k] = (unsigned long)(signals >> (8 * sizeof(long) * k));
  }
  raw_syscall6(sys_rt_sigprocmask, sig_unblock, (long)mask, 0, sizeof mask, 0, 0);
}

#define SIGNAL_BIT(s) (1ull << ((s)-1))

static void out(const char* bytes, size_t n) {
  /* musl's unbuffered stream: its empty buffer first, then the piece. */
  const struct {
    const void* base;
    size_t length;
  } pieces[2] = {{"", 0}, {bytes, n}};
  if (raw_syscall3(sys_writev, 1, (long)pieces, 2) != (long)n) raw_exit(1);
}

static long floor_main(void) {
  thread_block[0] = (long)thread_block;
#if defined(__x86_64__)
  raw_syscall3(sys_arch_prctl, 0x1002 /* ARCH_SET_FS */, (long)thread_block, 0);
#elif defined(__i386__)
  /* A data segment over the thread block, 4 KiB pages up to 4 GiB: entry_number -1 asks for a
   * free entry, and the flags are 32-bit, limit in pages, usable. */
  unsigned int descriptor[4] = {~0u, (unsigned int)thread_block, 0xFFFFF, 0x51};
  raw_syscall_early(sys_set_thread_area, (long)descriptor, 0, 0, 0, 0, 0);
#endif
  raw_syscall_early(sys_set_tid_address, (long)&thread_block[8], 0, 0, 0, 0, 0);

  const struct kernel_sigaction ignore = {
      (void (*)(int, void*, void*))1, SA_RESTORER, floor_restore, {0}};
  set_action(sig_pipe, &ignore);
  set_action(sig_xfsz, &ignore);
  const struct alternate_stack stack = {fault_stack, 0, sizeof fault_stack};
  raw_syscall3(sys_sigaltstack, (long)&stack, 0, 0);
  unblock(SIGNAL_BIT(33) | SIGNAL_BIT(34));
  const unsigned long fault_signals = SIGNAL_BIT(sig_ill) | SIGNAL_BIT(sig_trap) |
                                      SIGNAL_BIT(sig_bus) | SIGNAL_BIT(sig_fpe) |
                                      SIGNAL_BIT(sig_segv);
  const struct kernel_sigaction filter = {
      fault_handler, SA_RESTORER | SA_ONSTACK | SA_SIGINFO, floor_restore_rt, {fault_signals}};
  const int faults[] = {sig_segv, sig_bus, sig_fpe, sig_ill, sig_trap};
  for (size_t k = 0; k < sizeof faults / sizeof faults[0]; ++k) set_action(faults[k], &filter);
  unblock(fault_signals);
  const long heap = raw_syscall3(sys_brk, 0, 0, 0);
  raw_syscall3(sys_brk, heap + 8192, 0, 0);
  map(heap, 4096, prot_none, map_private_anonymous | map_fixed);
  map(0, 4096, prot_read_write, map_private_anonymous);

  write_table(out);
  return 0;
}
