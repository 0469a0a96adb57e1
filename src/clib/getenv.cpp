/*
 * Looks up an environment variable; the result is null when unset.
 */
#include <cstdlib>

#include "clib/clib.h"

namespace clib {

const char* getenv(const char* name) {
  return std::getenv(name);
}

}  // namespace clib
