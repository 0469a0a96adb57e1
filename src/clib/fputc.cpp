/*
 * Writes one byte, converted to unsigned char, through the stream's buffering.
 */
#include <cstdio>

#include "clib/clib.h"

namespace clib {

int fputc(int byte, std::FILE* stream) {
  return std::fputc(byte, stream);
}

}  // namespace clib
