/*
 * Returns a block to the heap; a null pointer does nothing.
 */
#include <cstdlib>

#include "clib/clib.h"

namespace clib {

void free(void* block) {
  std::free(block);
}

}  // namespace clib
