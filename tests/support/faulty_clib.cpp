/*
 * Counts output calls, allocations and report bytes as they pass through the clib functions, and
 * makes the one the plan names fail without reaching the real library. The plan comes from the
 * environment once, at the first counted call, unless reset has set it before. Plan and counters
 * are shared by the whole process and have no lock.
 */
#include "faulty_clib.h"

#include <cstdlib>

#include "clib/clib.h"
#include "platform/platform.h"

namespace faulty_clib {
namespace {

plan current;
counters counted;
bool configured = false;

// An unset variable and one that is not a number both give 0, which means no fault.
int env_number(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : 0;
}

void configure() {
  if (configured) return;
  current.fail_write = env_number("ALEATAB_FAIL_WRITE");
  current.persistent = env_number("ALEATAB_FAIL_PERSISTENT") != 0;
  current.fail_malloc = env_number("ALEATAB_FAIL_MALLOC");
  current.fail_report_byte = env_number("ALEATAB_FAIL_REPORT_BYTE");
  configured = true;
}

bool output_fails(std::FILE* stream) {
  configure();
  if (stream == stderr) return false;
  const int k = ++counted.writes;
  if (current.fail_write == 0) return false;
  // With fail_write 3, the third call fails; persistent adds the fourth and all later ones.
  return k == current.fail_write || (current.persistent && k > current.fail_write);
}

bool report_byte_fails() {
  configure();
  return ++counted.report_bytes == current.fail_report_byte;
}

}  // namespace

void reset(const plan& p) {
  current = p;
  counted = {};
  // Keeps configure from replacing this plan with the environment's.
  configured = true;
}

const counters& seen() {
  return counted;
}

}  // namespace faulty_clib

namespace clib {

std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, std::FILE* stream) {
  if (faulty_clib::output_fails(stream)) return 0;
  return std::fwrite(buffer, size, count, stream);
}

int fputc(int byte, std::FILE* stream) {
  if (stream == stderr && faulty_clib::report_byte_fails()) return EOF;
  if (faulty_clib::output_fails(stream)) return EOF;
  return std::fputc(byte, stream);
}

void* malloc(std::size_t size) {
  faulty_clib::configure();
  const int k = ++faulty_clib::counted.mallocs;
  if (k == faulty_clib::current.fail_malloc) return nullptr;
  return std::malloc(size);
}

std::size_t msize(void* block) {
  // Needs no configure: extra_size has no environment variable, so only reset changes it.
  return platform::block_size(block) + faulty_clib::current.extra_size;
}

}  // namespace clib
