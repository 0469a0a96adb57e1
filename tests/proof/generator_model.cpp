/*
 * Steps one component's recurrence in 64-bit arithmetic, in a general and a short form; model_run
 * repeats the general one.
 */
#include "generator_model.h"

std::int64_t next_state(const component& k, std::int64_t s) {
  std::int64_t m = s % k.b;  // the remainder takes the sign of s; the modulus that of b
  if (m < 0) m += k.b;
  const std::int64_t t = s / k.b;
  std::int64_t next = std::int64_t{k.a} * m - std::int64_t{k.a} * k.b - 2 * t;
  if (next < 0) next += k.c;
  return next;
}

std::int64_t next_state_inside_bounds(const component& k, std::int64_t s) {
  // Rounds down where / truncates: for s = -34 and b = 177, -210 / 177 is -1, so m is 143.
  const std::int64_t floored_quotient = (s >= 0 ? s : s - (k.b - 1)) / k.b;
  const std::int64_t m = s - floored_quotient * k.b;
  const std::int64_t truncated_quotient = s >= 0 ? s / k.b : -(-s / k.b);
  return std::int64_t{k.a} * m - 2 * truncated_quotient + (k.c - std::int64_t{k.a} * k.b);
}

std::vector<std::int32_t> model_run(const component& k, int calls) {
  std::vector<std::int32_t> run{k.seed};
  for (int i = 0; i < calls; ++i)
    run.push_back(static_cast<std::int32_t>(next_state(k, run.back())));
  return run;
}
