/*
 * Ends the process by raising SIGABRT; buffered stream output may be lost.
 */
#include <cstdlib>

#include "clib/clib.h"

namespace clib {

void abort() {
  std::abort();
}

}  // namespace clib
