/*
 * Gets a block's size from the platform layer, as standard C offers no such call.
 */
#include "clib/clib.h"
#include "platform/platform.h"

namespace clib {

std::size_t msize(void* block) {
  return platform::block_size(block);
}

}  // namespace clib
