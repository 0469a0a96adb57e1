/*
 * Ends the process through std::_Exit, skipping atexit handlers and static destructors.
 */
#include <cstdlib>

#include "clib/clib.h"

namespace clib {

void exit_at_once(int status) {
  std::_Exit(status);
}

}  // namespace clib
