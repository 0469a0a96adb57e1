/*
 * Sets a stream's buffering, which must precede any other operation on it.
 */
#include <cstdio>

#include "clib/clib.h"

namespace clib {

int setvbuf(std::FILE* stream, char* buffer, int mode, std::size_t size) {
  return std::setvbuf(stream, buffer, mode, size);
}

}  // namespace clib
