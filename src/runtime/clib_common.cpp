// The C library calls that every build forwards as they are; the ones a test replaces are linked
// apart (clib.cpp in the product).
#include <cstdlib>

#include "runtime/clib.h"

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

int setvbuf(std::FILE* stream, char* buffer, int mode, std::size_t size) {
  return std::setvbuf(stream, buffer, mode, size);
}

const char* getenv(const char* name) {
  return std::getenv(name);
}
void free(void* block) {
  std::free(block);
}
void exit(int status) {
  std::exit(status);
}
void abort() {
  std::abort();
}
void exit_at_once(int status) {
  std::_Exit(status);
}

}  // namespace clib
