/* System calls without a C library, for the floor programs: the numbers, one entry into the
 * kernel per processor, and the process entry, which finds what that entry needs.
 *
 * Each processor enters the kernel the way its C library does, so that a floor pays what the
 * product pays per call and no more: `syscall` on x86-64, `svc 0` on aarch64, and on i686 a call
 * of the vDSO's __kernel_vsyscall, whose address the kernel passes in the auxiliary vector
 * (AT_SYSINFO). The other way in there, `int $0x80`, costs several microseconds a call on a
 * virtual machine: a floor built on it would stand above the product it is a floor for. Only the
 * calls that the C library makes before its thread pointer is set, the pointer through which it
 * reaches the vDSO, take `int $0x80` (raw_syscall_early).
 *
 * A floor defines floor_main(); the entry point calls it and ends the process with its status.
 * Another processor has no floor: bench/CMakeLists.txt builds none there. */
#ifndef ALEATAB_BENCH_RAW_SYSCALL_H
#define ALEATAB_BENCH_RAW_SYSCALL_H

#include <stddef.h>

static long floor_main(void);

#if defined(__x86_64__)

enum {
  sys_write = 1,
  sys_mmap = 9,
  sys_brk = 12,
  sys_rt_sigaction = 13,
  sys_rt_sigprocmask = 14,
  sys_rt_sigreturn = 15,
  sys_writev = 20,
  sys_sigaltstack = 131,
  sys_arch_prctl = 158,
  sys_set_tid_address = 218,
  sys_exit_group = 231
};

static long raw_syscall6(long n, long a, long b, long c, long d, long e, long f) {
  register long r10 __asm__("r10") = d;
  register long r8 __asm__("r8") = e;
  register long r9 __asm__("r9") = f;
  long r;
  __asm__ volatile("syscall"
                   : "=a"(r)
                   : "a"(n), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8), "r"(r9)
                   : "rcx", "r11", "memory");
  return r;
}

#define raw_syscall_early raw_syscall6

/* The process entry: the initial stack pointer to floor_start, the stack aligned for a call. */
__asm__(
    ".text\n.globl _start\n_start:\n xor %ebp, %ebp\n mov %rsp, %rdi\n and $-16, %rsp\n"
    " call floor_start\n hlt\n");

/* What a signal handler returns through. */
__asm__(".text\nfloor_restore_rt:\n mov $15, %eax\n syscall\n hlt\n");

#elif defined(__i386__)

enum {
  sys_write = 4,
  sys_brk = 45,
  sys_sigreturn = 119,
  sys_writev = 146,
  sys_rt_sigreturn = 173,
  sys_rt_sigaction = 174,
  sys_rt_sigprocmask = 175,
  sys_sigaltstack = 186,
  sys_mmap2 = 192,
  sys_set_thread_area = 243,
  sys_exit_group = 252,
  sys_set_tid_address = 258
};

/* __kernel_vsyscall, as floor_start found it; where the auxiliary vector names none (as under
 * valgrind), `int $0x80` behind the same call, as the C library falls back to it. */
void floor_int80(void);
__asm__(".text\nfloor_int80:\n int $0x80\n ret\n");
static unsigned long vsyscall_entry = (unsigned long)floor_int80;

/* The vDSO's entry takes the number in eax and the arguments in ebx, ecx, edx, esi, edi and ebp,
 * as the kernel does. ebp, the frame pointer, cannot be an operand: the sixth argument is pushed
 * (its address is taken before the push moves the stack) and loaded from the stack. The
 * programs are built without position independence, so the entry's address is absolute and
 * needs no register. */
static long raw_syscall6(long n, long a, long b, long c, long d, long e, long f) {
  long r;
  __asm__ volatile(
      "pushl %[sixth]\n\t"
      "push %%ebp\n\t"
      "mov 4(%%esp), %%ebp\n\t"
      "call *%[entry]\n\t"
      "pop %%ebp\n\t"
      "add $4, %%esp"
      : "=a"(r)
      : "a"(n), "b"(a), "c"(b), "d"(c), "S"(d), "D"(e), [sixth] "g"(f), [entry] "m"(vsyscall_entry)
      : "memory");
  return r;
}

__attribute__((unused)) static long raw_syscall_early(long n, long a, long b, long c, long d,
                                                      long e, long f) {
  (void)b, (void)c, (void)d, (void)e, (void)f;
  long r;
  __asm__ volatile("int $0x80" : "=a"(r) : "a"(n), "b"(a) : "memory");
  return r;
}

__asm__(
    ".text\n.globl _start\n_start:\n xor %ebp, %ebp\n mov %esp, %eax\n and $-16, %esp\n"
    " sub $12, %esp\n push %eax\n call floor_start\n hlt\n");

__asm__(
    ".text\nfloor_restore:\n pop %eax\n mov $119, %eax\n int $0x80\n hlt\n"
    "floor_restore_rt:\n mov $173, %eax\n int $0x80\n hlt\n");

#elif defined(__aarch64__)

enum {
  sys_write = 64,
  sys_writev = 66,
  sys_exit_group = 94,
  sys_set_tid_address = 96,
  sys_sigaltstack = 132,
  sys_rt_sigaction = 134,
  sys_rt_sigprocmask = 135,
  sys_rt_sigreturn = 139,
  sys_brk = 214,
  sys_mmap = 222
};

static long raw_syscall6(long n, long a, long b, long c, long d, long e, long f) {
  register long x8 __asm__("x8") = n;
  register long x0 __asm__("x0") = a;
  register long x1 __asm__("x1") = b;
  register long x2 __asm__("x2") = c;
  register long x3 __asm__("x3") = d;
  register long x4 __asm__("x4") = e;
  register long x5 __asm__("x5") = f;
  __asm__ volatile("svc 0"
                   : "+r"(x0)
                   : "r"(x8), "r"(x1), "r"(x2), "r"(x3), "r"(x4), "r"(x5)
                   : "memory");
  return x0;
}

#define raw_syscall_early raw_syscall6

__asm__(
    ".text\n.globl _start\n_start:\n mov x29, #0\n mov x30, #0\n mov x0, sp\n"
    " and sp, x0, #-16\n bl floor_start\n brk #0\n");

__asm__(".text\nfloor_restore_rt:\n mov x8, #139\n svc 0\n brk #0\n");

#else
#error "no floor program for this processor: bench/CMakeLists.txt builds none here"
#endif

static long raw_syscall3(long n, long a, long b, long c) {
  return raw_syscall6(n, a, b, c, 0, 0, 0);
}

__attribute__((noreturn)) static void raw_exit(long status) {
  for (;;) raw_syscall3(sys_exit_group, status, 0, 0);
}

/* The initial stack holds argc, the arguments, a null, the environment, a null, and then the
 * auxiliary vector's pairs up to AT_NULL. */
__attribute__((noreturn, used)) void floor_start(long* initial_stack) {
#if defined(__i386__)
  enum { at_null = 0, at_sysinfo = 32 };
  long* p = initial_stack + 1 + initial_stack[0] + 1;
  while (*p != 0) ++p;
  for (++p; p[0] != at_null; p += 2) {
    if (p[0] == at_sysinfo) vsyscall_entry = (unsigned long)p[1];
  }
#else
  (void)initial_stack;
#endif
  raw_exit(floor_main());
}

#endif
