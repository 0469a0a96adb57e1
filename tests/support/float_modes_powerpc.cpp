// The floating-point modes of the tests on 32-bit PowerPC: FPSCR words.
#include "float_modes.h"

// Rounding toward zero (RN 01).
const std::uint32_t hostile_float_mode = 1;
// Rounding to nearest, every trap off, every flag clear.
const std::uint32_t reset_float_mode = 0;
