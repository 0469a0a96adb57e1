// The floating-point mode on m68k: the FPCR, written on its own. The C library's fesetenv writes
// the three control registers with one move, which qemu-user (7.2) carries out in the reverse
// order of the processor's: the default environment then leaves rounding toward zero. One
// register at a time is the same on both.
#include <cstdint>

#include "platform/float_mode.h"

namespace platform {

// The FPCR at 0: extended precision, rounding to nearest, every exception's trap off. The status
// register is cleared too.
void init_float() {
  const std::uint32_t zero = 0;
  asm volatile("fmove.l %0, %%fpcr\n\tfmove.l %0, %%fpsr" ::"d"(zero) : "memory");
}

std::uint32_t float_control_word() {
  std::uint32_t fpcr;
  asm volatile("fmove.l %%fpcr, %0" : "=d"(fpcr));
  return fpcr;
}

void set_float_control_word(std::uint32_t word) {
  asm volatile("fmove.l %0, %%fpcr" ::"d"(word) : "memory");
}

}  // namespace platform
