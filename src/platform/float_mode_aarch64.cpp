// The floating-point mode on aarch64: the FPCR.
#include <cstdint>

#include "platform/float_mode.h"

namespace platform {

// The FPCR at 0: rounding to nearest with ties to even, no flush of subnormals to zero, NaNs
// propagated rather than made default, every trap off. The status flags are cleared too.
void init_float() {
  asm volatile("msr fpcr, xzr\n\tmsr fpsr, xzr" ::: "memory");
}

std::uint32_t float_control_word() {
  std::uint64_t fpcr;
  asm volatile("mrs %0, fpcr" : "=r"(fpcr));
  return static_cast<std::uint32_t>(fpcr);
}

void set_float_control_word(std::uint32_t word) {
  const std::uint64_t fpcr = word;
  asm volatile("msr fpcr, %0" ::"r"(fpcr) : "memory");
}

}  // namespace platform
