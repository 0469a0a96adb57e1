// The C library calls that a test build replaces, forwarded as they are. The calls no test
// replaces are in clib_common.cpp, shared by the product and every test build.
#include "runtime/clib.h"

#include <cstdlib>

#include "runtime/platform.h"

namespace clib {

std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, std::FILE* stream) {
  return std::fwrite(buffer, size, count, stream);
}

int fputc(int byte, std::FILE* stream) {
  return std::fputc(byte, stream);
}

void* malloc(std::size_t size) {
  return std::malloc(size);
}

std::size_t msize(void* block) {
  return platform::block_size(block);
}

}  // namespace clib
