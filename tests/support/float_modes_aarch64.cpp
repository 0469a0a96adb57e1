// The floating-point modes of the tests on aarch64: FPCR values.
#include "float_modes.h"

// Rounding toward zero (RMode 11), subnormals flushed to zero (FZ), default NaNs (DN).
const std::uint32_t hostile_float_mode = (3u << 22) | (1u << 24) | (1u << 25);
// Rounding to nearest, subnormals kept, NaNs propagated, every trap off.
const std::uint32_t reset_float_mode = 0;
