// The floating-point mode on every x86 target (Linux x86-64 and i686, 32-bit Windows): the x87
// unit, whose control word it is.
#include <cstdint>

#include "platform/float_mode.h"

namespace platform {

// The reset without its wait: code before it may have left an exception flagged and unmasked,
// which the waiting form would raise before resetting.
void init_float() {
  asm volatile("fninit" ::: "memory");
}

std::uint32_t float_control_word() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void set_float_control_word(std::uint32_t word) {
  const auto x87_word = static_cast<std::uint16_t>(word);
  asm volatile("fldcw %0" ::"m"(x87_word) : "memory");
}

}  // namespace platform
