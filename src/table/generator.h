// The combined generator: three integer recurrences whose quotients are summed in Extended real
// and reduced to their fractional part.
#pragma once

#include <cstdint>

// The driver's variables that the generator reads and writes. The driver owns them; tests build
// their own to reach states and constants a run never has.
struct generator_state {
  std::int32_t randomx, randomy, randomz;
  std::int32_t ax, bx, cx;
  float fx;
  std::int32_t ay, by, cy;
  float fy;
  std::int32_t az, bz, cz;
  float fz;
};

// The driver's variables on entry: the seeds and the constants.
generator_state initial_generator_state();

// Advances the three components in place and returns w, the sum of their quotients, rounded to
// Single real at the three points that decide the printed digits.
float quotient_sum(generator_state& state);

// Advances the three components in place and returns the next value: in [0, 1) when the sum of
// the quotients is positive, as on every call from the seeds; in (0, 1] when it is 0 or negative,
// which states within the components' bounds can reach. A failed check raises constraint_error.
float wichmann_hill(generator_state& state);

// The fractional part of w as the generator takes it (w minus w rounded half away from zero
// after subtracting 0.5), rounded to Single real.
float fractional_part(float w);
