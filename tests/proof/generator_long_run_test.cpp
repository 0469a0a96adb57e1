// The generator's long run from the seeds: where each component first turns negative, where it
// becomes periodic, the intervals it never leaves, and that no check fails on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "generator_model.h"
#include "parallel_check.h"
#include "runtime/errors.h"

namespace {

// Long enough to see every component's tail and two whole periods after it.
constexpr int run_calls = 4000;

struct product_run {
  std::vector<std::int32_t> values[3];  // per component: the seed, then the state after each call
  std::vector<float> draws;
};

product_run run_from_seeds(int calls) {
  product_run run;
  generator_state g = initial_generator_state();
  for (int k = 0; k < 3; ++k) run.values[k].push_back(g.*components[k].state);
  for (int i = 0; i < calls; ++i) {
    run.draws.push_back(wichmann_hill(g));
    for (int k = 0; k < 3; ++k) run.values[k].push_back(g.*components[k].state);
  }
  return run;
}

const product_run& long_run() {
  static const product_run run = run_from_seeds(run_calls);
  return run;
}

// The driver's variables on entry hold the seeds and constants of the model's table, and the
// real divisors have the bit patterns of c as Single reals.
TEST(generator_long_run, starts_from_the_seeds_and_constants_of_the_model) {
  const generator_state g = initial_generator_state();
  const std::int32_t generator_state::*const a[] = {&generator_state::ax, &generator_state::ay,
                                                    &generator_state::az};
  const std::int32_t generator_state::*const b[] = {&generator_state::bx, &generator_state::by,
                                                    &generator_state::bz};
  const std::int32_t generator_state::*const c[] = {&generator_state::cx, &generator_state::cy,
                                                    &generator_state::cz};
  const float generator_state::*const f[] = {&generator_state::fx, &generator_state::fy,
                                             &generator_state::fz};
  const std::uint32_t divisor_bits[] = {0x46EC7A00, 0x46ECC600, 0x46ECE600};
  for (int k = 0; k < 3; ++k) {
    const component& m = components[k];
    EXPECT_EQ(g.*m.state, m.seed) << m.name;
    EXPECT_EQ(g.*a[k], m.a) << m.name;
    EXPECT_EQ(g.*b[k], m.b) << m.name;
    EXPECT_EQ(g.*c[k], m.c) << m.name;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(g.*f[k]), divisor_bits[k]) << m.name;
  }
}

TEST(generator_long_run, follows_the_model_and_never_fails_a_check) {
  EXPECT_NO_THROW(run_from_seeds(run_calls));
  const product_run& run = long_run();
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(run.values[k], model_run(components[k], run_calls)) << components[k].name;
  }
  for (const float v : run.draws) {
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
  }
}

TEST(generator_long_run, first_turns_negative_where_expected) {
  for (int k = 0; k < 3; ++k) {
    const component& c = components[k];
    const std::vector<std::int32_t>& v = long_run().values[k];
    const auto first = std::find_if(v.begin(), v.end(), [](std::int32_t s) { return s < 0; });
    ASSERT_NE(first, v.end()) << c.name;
    EXPECT_EQ(first - v.begin(), c.first_negative_call) << c.name;
    EXPECT_EQ(*first, c.first_negative_value) << c.name;
  }
  // From -34 the next call gives 24455.
  EXPECT_EQ(long_run().values[0][49], 24455);
}

TEST(generator_long_run, repeats_with_its_period_from_the_given_call_and_not_before) {
  for (int k = 0; k < 3; ++k) {
    const component& c = components[k];
    const std::vector<std::int32_t>& v = long_run().values[k];
    const auto mu = static_cast<std::size_t>(c.tail_length);
    const auto lambda = static_cast<std::size_t>(c.period);
    // The seed and the states after the first mu + lambda - 1 calls are all different ...
    const std::set<std::int32_t> distinct(v.begin(), v.begin() + c.tail_length + c.period);
    EXPECT_EQ(distinct.size(), mu + lambda) << c.name;
    // ... and the next one is the state after call mu again, and so on for every later call.
    for (std::size_t i = mu; i + lambda < v.size(); ++i) {
      ASSERT_EQ(v[i + lambda], v[i]) << c.name << " after call " << i;
    }
    EXPECT_NE(v[mu - 1 + lambda], v[mu - 1]) << c.name;
  }
}

TEST(generator_long_run, stays_within_the_bounds_over_a_whole_period) {
  for (int k = 0; k < 3; ++k) {
    const component& c = components[k];
    const std::vector<std::int32_t>& v = long_run().values[k];
    const auto [low, high] =
        std::minmax_element(v.begin(), v.begin() + c.tail_length + c.period + 1);
    EXPECT_GE(*low, c.low) << c.name;
    EXPECT_LE(*high, c.high) << c.name;
  }
}

// Every state of each interval, through the generator itself: the next state is the model's,
// lies in the interval again, takes the wrap-around step, and the ends are reached.
TEST(generator_long_run, bounds_are_closed_and_tight) {
  for (int k = 0; k < 3; ++k) {
    const component& c = components[k];
    std::int32_t lowest = c.high, highest = c.low;
    for (std::int32_t s = c.low; s <= c.high; ++s) {
      generator_state g = initial_generator_state();
      g.*c.state = s;
      ASSERT_NO_THROW(wichmann_hill(g))
          << c.name << " from " << s << ": " << message_of(errors.current_error);
      const std::int32_t next = g.*c.state;
      ASSERT_EQ(next, next_state(c, s)) << c.name << " from " << s;
      ASSERT_EQ(next, next_state_inside_bounds(c, s)) << c.name << " from " << s;
      ASSERT_TRUE(next >= c.low && next <= c.high) << c.name << " from " << s << ": " << next;
      lowest = std::min(lowest, next);
      highest = std::max(highest, next);
    }
    EXPECT_EQ(lowest, c.low) << c.name;
    EXPECT_EQ(highest, c.high) << c.name;
  }
}

// A state whose next states are the given ends of the three intervals.
generator_state leading_to(bool highs) {
  generator_state g = initial_generator_state();
  for (const component& c : components) {
    const std::int32_t end = highs ? c.high : c.low;
    std::int32_t s = c.low;
    while (next_state(c, s) != end) ++s;
    g.*c.state = s;
  }
  return g;
}

// A double of the Single range's normal numbers rounded to the nearest Single real, ties to even,
// worked out on its bits: a conversion by the processor rounds in the mode it is left in, and
// where the compiler keeps the value in a wider register it may not round at all.
float nearest_single(double exact) {
  constexpr int dropped = 52 - 23;
  constexpr std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  const auto bits = std::bit_cast<std::uint64_t>(exact);
  const std::uint64_t rest = bits & ((half << 1) - 1);
  // The kept bits are sign, exponent and fraction in a row: a carry out of the fraction raises
  // the exponent, as rounding up to the next power of two must.
  std::uint64_t kept = bits >> dropped;
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  const std::uint64_t sign = kept >> (11 + 23);
  const std::uint64_t exponent = ((kept >> 23) & 0x7FF) - 1023 + 127;
  return std::bit_cast<float>(
      static_cast<std::uint32_t>(sign << 31 | exponent << 23 | (kept & 0x7FFFFF)));
}

// Every step of the sum (a quotient, a rounding, an addition) is monotone in each component, so
// over the intervals the sum is least when all three next states are at their lows and largest
// at their highs; the fractional part then rounds -1 and 2 at those ends.
TEST(generator_long_run, sum_of_the_quotients_stays_within_its_bounds) {
  generator_state low = leading_to(false), high = leading_to(true);
  const float w_low = quotient_sum(low), w_high = quotient_sum(high);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(low.*components[k].state, components[k].low);
    EXPECT_EQ(high.*components[k].state, components[k].high);
  }
  EXPECT_TRUE(w_low >= -0.0304f && w_low < -0.0303f) << w_low;
  EXPECT_TRUE(w_high > 2.9832f && w_high <= 2.9833f) << w_high;
  // w + 1 and w - 2 are exact in a double here (w's last bit is 2^-29 or 2^-22), and the rule
  // rounds them once, to nearest.
  EXPECT_EQ(fractional_part(w_low), nearest_single(static_cast<double>(w_low) + 1));
  EXPECT_EQ(fractional_part(w_high), nearest_single(static_cast<double>(w_high) - 2));
}

// The three components together repeat with the least common multiple of their periods once
// all three are on their cycles, so these calls reach every state the run from the seeds will
// ever have: none of them may fail a check or draw a value outside [0, 1).
TEST(generator_exhaustive, every_call_of_the_run_from_the_seeds) {
  int tail = 0;
  std::uint64_t period = 1;
  std::vector<std::int32_t> runs[3];
  for (int k = 0; k < 3; ++k) {
    tail = std::max(tail, components[k].tail_length);
    period = std::lcm(period, static_cast<std::uint64_t>(components[k].period));
    runs[k] = model_run(components[k], components[k].tail_length + components[k].period);
  }

  const auto check = [&](std::uint64_t first_call, std::uint64_t end_call) {
    check_tally tally;
    generator_state g = initial_generator_state();
    for (int k = 0; k < 3; ++k)
      g.*components[k].state = value_after(runs[k], components[k], first_call);
    for (std::uint64_t call = first_call + 1; call <= end_call; ++call) {
      const float v = wichmann_hill(g);
      bool as_modelled = v >= 0.0f && v < 1.0f;
      for (int k = 0; k < 3; ++k) {
        as_modelled =
            as_modelled && g.*components[k].state == value_after(runs[k], components[k], call);
      }
      if (!as_modelled) {
        if (tally.failures == 0) tally.first_failure = "call " + std::to_string(call);
        ++tally.failures;
      }
    }
    return tally;
  };
  const check_tally t =
      check_in_parallel(0, static_cast<std::uint64_t>(tail) + period, 1 << 20, check);
  EXPECT_EQ(t.failures, 0u) << t.first_failure;
}

}  // namespace
