// An independent model of the generator's three integer recurrences, one component at a time,
// and the facts of their long run from the seeds.
#pragma once

#include <cstdint>
#include <vector>

#include "table/generator.h"

struct component {
  const char* name;
  std::int32_t generator_state::*state;
  std::int32_t seed, a, b, c;
  std::int32_t low, high;  // the interval the component never leaves
  // The long run from the seed, where value k is the state after the k-th call (value 0 is the
  // seed): value first_negative_call is the first below 0; the values from tail_length on
  // repeat with the period, and no value before tail_length ever comes back.
  int first_negative_call;
  std::int32_t first_negative_value;
  int tail_length;
  int period;
};

inline constexpr component components[] = {
    {"randomx", &generator_state::randomx, 10001, 171, 177, 30269, -338, 30100, 48, -34, 915, 745},
    {"randomy", &generator_state::randomy, 20001, 172, 176, 30307, -307, 30137, 325, -21, 670, 473},
    {"randomz", &generator_state::randomz, 30001, 170, 178, 30323, -275, 30155, 59, -33, 534, 1383},
};

// One update as its five steps say, in 64-bit arithmetic without any check.
std::int64_t next_state(const component& k, std::int64_t s);

// The update in the short form that holds inside the interval, where the wrap-around always
// applies: a * (s mod b) - 2 * (s / b) + (c - a * b).
std::int64_t next_state_inside_bounds(const component& k, std::int64_t s);

// The seed and the states after the first `calls` calls.
std::vector<std::int32_t> model_run(const component& k, int calls);

// Value k of the run from the seed, taken from a run that covers one whole period.
inline std::int32_t value_after(const std::vector<std::int32_t>& run, const component& k,
                                std::uint64_t call) {
  const auto tail = static_cast<std::uint64_t>(k.tail_length);
  if (call < tail) return run[static_cast<std::size_t>(call)];
  return run[static_cast<std::size_t>(tail + (call - tail) % static_cast<std::uint64_t>(k.period))];
}
