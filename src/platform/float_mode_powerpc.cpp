// The floating-point mode on 32-bit PowerPC: the FPSCR, through mffs and mtfsf. The C library's
// <fenv.h> reads it with mffsl, an instruction of later processors that qemu-user (7.2) refuses
// on every model of this one: the program would end by SIGILL before its first line.
#include <bit>
#include <cstdint>

#include "platform/float_mode.h"

namespace platform {

// The register's word travels in the low half of a floating-point register.
std::uint32_t float_control_word() {
  double fpscr;
  asm volatile("mffs %0" : "=f"(fpscr));
  return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(fpscr));
}

void set_float_control_word(std::uint32_t word) {
  const double fpscr = std::bit_cast<double>(std::uint64_t{word});
  asm volatile("mtfsf 0xff, %0" ::"f"(fpscr) : "memory");
}

// The FPSCR at 0: rounding to nearest, every trap off, every flag clear, IEEE mode.
void init_float() {
  set_float_control_word(0);
}

}  // namespace platform
