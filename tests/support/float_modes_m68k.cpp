// The floating-point modes of the tests on m68k: FPCR values.
#include "float_modes.h"

// Rounding toward zero (RND 01) in single precision (PREC 01).
const std::uint32_t hostile_float_mode = (1u << 4) | (1u << 6);
// Extended precision, rounding to nearest, every trap off.
const std::uint32_t reset_float_mode = 0;
