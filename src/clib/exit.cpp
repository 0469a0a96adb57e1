/*
 * Ends the process through std::exit, which also destroys static objects.
 */
#include <cstdlib>

#include "clib/clib.h"

namespace clib {

void exit(int status) {
  std::exit(status);
}

}  // namespace clib
