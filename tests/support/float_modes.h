// Floating-point modes in the processor's own control word (platform/float_mode.h), one file per
// processor (float_modes_*.cpp): what the tests set and expect around the floating-point reset.
#pragma once

#include <cstdint>

// A floating-point mode far from the one init_float sets, which start-up must replace; the same
// as reset_float_mode where the processor has no other mode.
extern const std::uint32_t hostile_float_mode;
// The mode init_float sets, as the processor's manual gives it.
extern const std::uint32_t reset_float_mode;
