/* The physical limit: the table's 474 bytes in the same 82 write(2) calls, and nothing else. No
 * C library, no start-up, no formatting: the bytes are constants (the values are those the floor
 * program computes with the generator; bench/run.sh checks that all three programs agree). */
#include <stddef.h>

static long sys3(long n, long a, long b, long c) {
  long r;
  __asm__ volatile("syscall" : "=a"(r) : "a"(n), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
  return r;
}

static const char opening[] = "Debut d'execution du programme Ada ALEATAB_K09\n";
static const char closing[] = "Fin   d'execution du programme Ada ALEATAB_K09\n";
static const char rows[20][5] = {"   1", "   2", "   3", "   4", "   5", "   6", "   7",
                                 "   8", "   9", "  10", "  11", "  12", "  13", "  14",
                                 "  15", "  16", "  17", "  18", "  19", "  20"};
static const char values[20][12] = {"  0.6689678", "  0.7987556", "  0.9254199", "  0.6127932",
                                    "  0.8502498", "  0.0621672", "  0.9308014", "  0.9371002",
                                    "  0.6757172", "  0.1500516", "  0.3526987", "  0.7674378",
                                    "  0.9110678", "  0.6701275", "  0.8857367", "  0.8169180",
                                    "  0.8876425", "  0.5849102", "  0.2432410", "  0.6296768"};

enum { sys_write = 1, sys_exit_group = 231 };

static void out(const char* bytes, size_t n) {
  if (sys3(sys_write, 1, (long)bytes, (long)n) != (long)n) sys3(sys_exit_group, 1, 0, 0);
}

__attribute__((noreturn, used)) void _start(void) {
  out(opening, sizeof opening - 1);
  for (int row = 0; row < 20; ++row) {
    out(rows[row], 4);
    out(" - ", 3);
    out(values[row], 11);
    out("\n", 1);
  }
  out(closing, sizeof closing - 1);
  sys3(sys_exit_group, 0, 0, 0);
  __builtin_unreachable();
}
