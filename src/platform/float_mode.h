// The floating-point mode seam: the processor's floating-point reset and its control register.
// One implementation file per processor (float_mode_*.cpp): the x87 on every x86 target, the FPCR
// on aarch64 and on m68k, the FPSCR on 32-bit PowerPC, the C library's <fenv.h> on every other
// processor.
#pragma once

#include <cstdint>

namespace platform {

// The floating-point reset. On x86 the x87's finit: control word 0x037F, extended precision,
// round to nearest, all exceptions masked. On aarch64 the FPCR at 0: round to nearest, subnormals
// kept, every trap off; on m68k the FPCR at 0: extended precision, round to nearest, every trap
// off; on 32-bit PowerPC the FPSCR at 0: round to nearest, every trap off, every flag clear.
// Elsewhere the C library's default environment: round to nearest, every trap off, every flag
// clear.
void init_float();
// The processor's floating-point control register: the x87 control word, aarch64's or m68k's FPCR,
// PowerPC's FPSCR; elsewhere a word of the generic file's own that holds the rounding direction.
std::uint32_t float_control_word();
void set_float_control_word(std::uint32_t word);

}  // namespace platform
