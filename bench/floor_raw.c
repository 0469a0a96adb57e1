/* The physical limit: the table's 474 bytes in the same 82 write(2) calls, and nothing else. No
 * C library, no start-up, no formatting. */
#include "raw_syscall.h"
#include "table_pieces.h"

static void out(const char* bytes, size_t n) {
  if (raw_syscall3(sys_write, 1, (long)bytes, (long)n) != (long)n) raw_exit(1);
}

static long floor_main(void) {
  write_table(out);
  return 0;
}
