// The x87 unit is the same on every target this program has (x86-64 Linux, 32-bit Windows).
#include <cstdint>

#include "runtime/platform.h"

namespace platform {

void init_float() {
  asm volatile("finit" ::: "memory");
}

std::uint16_t float_control_word() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void set_float_control_word(std::uint16_t word) {
  asm volatile("fldcw %0" ::"m"(word) : "memory");
}

}  // namespace platform
