// The floating-point modes of the tests on every x86 target: x87 control words.
#include "float_modes.h"

// Precision control 00 (24 bits), rounding control 11 (toward zero), every exception unmasked.
const std::uint32_t hostile_float_mode = 0x0C40;
// finit: 64-bit precision, rounding to nearest, every exception masked.
const std::uint32_t reset_float_mode = 0x037F;
