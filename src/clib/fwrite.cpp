/*
 * Writes through std::fwrite; a result below `count` means a write error.
 */
#include <cstdio>

#include "clib/clib.h"

namespace clib {

std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, std::FILE* stream) {
  return std::fwrite(buffer, size, count, stream);
}

}  // namespace clib
