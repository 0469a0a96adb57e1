// The floating-point modes of the tests on every processor without a file of its own.
#include "float_modes.h"

// Rounding toward zero (the word of the generic processor file: the rounding direction's index).
const std::uint32_t hostile_float_mode = 3;
// Rounding to nearest, every trap off.
const std::uint32_t reset_float_mode = 0;
