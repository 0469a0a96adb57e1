/*
 * Wraps the standard streams in functions, as stdin, stdout and stderr are macros.
 */
#include <cstdio>

#include "clib/clib.h"

namespace clib {

std::FILE* std_in() {
  return stdin;
}
std::FILE* std_out() {
  return stdout;
}
std::FILE* std_err() {
  return stderr;
}

}  // namespace clib
