// A C library layer for tests, linked in the place of the product's writes and allocations: it
// forwards fwrite, fputc, malloc and msize, but can make one output call or one allocation fail,
// once or from then on, and make msize report blocks larger than they are.
//
// Output calls are the fwrite and fputc calls on any stream but stderr, counted from 1; the
// report's bytes, the fputc calls on stderr, are counted apart. In-process tests set the plan
// with faulty_clib::reset; a program linked with this layer reads it from the environment at its
// first call: ALEATAB_FAIL_WRITE=K, ALEATAB_FAIL_PERSISTENT=1, ALEATAB_FAIL_MALLOC=K,
// ALEATAB_FAIL_REPORT_BYTE=K.
#pragma once

namespace faulty_clib {

struct plan {
  int fail_write = 0;        // the output call that fails; 0: none
  bool persistent = false;   // with it, every later output call fails too
  int fail_malloc = 0;       // the malloc call that returns null; 0: none
  int fail_report_byte = 0;  // the fputc call on stderr that fails, once; 0: none
  // Added to every block size msize reports, as a C library whose blocks have that much slack.
  unsigned long extra_size = 0;
};

struct counters {
  int writes = 0;        // output calls made, failed ones included
  int mallocs = 0;       // malloc calls made
  int report_bytes = 0;  // fputc calls on stderr made, the failed one included
};

void reset(const plan& p = {});
const counters& seen();

}  // namespace faulty_clib
