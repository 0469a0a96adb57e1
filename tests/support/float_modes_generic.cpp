// The floating-point modes of the tests on every processor without a file of its own.
#include <fenv.h>

#include "float_modes.h"

// Rounding toward zero (the word of the generic processor file: the rounding direction's index),
// where the C library has that direction: musl on Arm without a floating-point unit rounds to
// nearest alone, and there no mode is hostile.
#if defined(FE_TOWARDZERO)
const std::uint32_t hostile_float_mode = 3;
#else
const std::uint32_t hostile_float_mode = 0;
#endif
// Rounding to nearest, every trap off.
const std::uint32_t reset_float_mode = 0;
