#include "runtime/clib.h"

#include <cstdlib>

#include "runtime/platform.h"

namespace clib {

std::FILE* std_in() {
  return stdin;
}
std::FILE* std_out() {
  return stdout;
}
std::FILE* std_err() {
  return stderr;
}

std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, std::FILE* stream) {
  return std::fwrite(buffer, size, count, stream);
}

int fputc(int byte, std::FILE* stream) {
  return std::fputc(byte, stream);
}

int setvbuf(std::FILE* stream, char* buffer, int mode, std::size_t size) {
  return std::setvbuf(stream, buffer, mode, size);
}

const char* getenv(const char* name) {
  return std::getenv(name);
}
void* malloc(std::size_t size) {
  return std::malloc(size);
}
void free(void* block) {
  std::free(block);
}
std::size_t msize(void* block) {
  return platform::block_size(block);
}
void exit(int status) {
  std::exit(status);
}

}  // namespace clib
