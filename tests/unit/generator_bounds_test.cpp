// The generator's checks at exactly the bounds they guard and one past, reached with hostile
// states and constants: each intermediate result fits Integer (-2^31 .. 2^31 - 1) or is refused,
// each conversion lies within Single real's range or is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "error_matchers.h"
#include "platform/float_mode.h"
#include "table/generator.h"

namespace {

constexpr std::int32_t top = INT32_MAX;
constexpr std::int32_t bottom = INT32_MIN;
constexpr std::int32_t half = 1 << 30;  // 2 * half is one past the top

struct component {
  const char* name;
  std::int32_t generator_state::*s;
  std::int32_t generator_state::*a;
  std::int32_t generator_state::*b;
  std::int32_t generator_state::*c;
  int steps_line;  // the location of p, 2 * t and p - 2 * t
  int wrap_line;   // the location of s + c
};

const component components[] = {
    {"first", &generator_state::randomx, &generator_state::ax, &generator_state::bx,
     &generator_state::cx, 44, 45},
    {"second", &generator_state::randomy, &generator_state::ay, &generator_state::by,
     &generator_state::cy, 46, 47},
    {"third", &generator_state::randomz, &generator_state::az, &generator_state::bz,
     &generator_state::cz, 48, 49},
};

enum class fails { none, steps, wrap };

std::string overflow_at(int line) {
  return "CONSTRAINT_ERROR : aleatab_k09:" + std::to_string(line) + " overflow check failed";
}

class GeneratorBounds : public ::testing::Test {
 protected:
  void SetUp() override { platform::init_float(); }
};

// m = s mod b (floored), p = a * m - a * b, t = s / b (truncated), s := p - 2 * t, and s := s + c
// when that is negative. With b = -2^31, m is s itself for -2^31 < s <= 0; with b = 1, m is 0 and
// t is s.
TEST_F(GeneratorBounds, EachIntegerCheckAtItsBoundAndOnePast) {
  const struct {
    const char* what;
    std::int32_t s, a, b, c;
    fails failure;
    std::int32_t after;  // the component's new value when nothing fails
  } cases[] = {
      // p = -1 + 2^31, and p = 0 + 2^31 with t = 1, so that p - 2 * t would still fit.
      {"p at the top", -1, 1, bottom, 0, fails::none, top},
      {"p one past the top", bottom, 1, bottom, 0, fails::steps, 0},
      // p = -2 * 2^30, and p = -3 * 715827883 = -2^31 - 1 with t = -1, so that p - 2 * t would
      // still fit.
      {"p at the bottom", 0, 2, half, 0, fails::none, bottom},
      {"p one past the bottom", -715827883, 3, 715827883, 0, fails::steps, 0},
      // 2 * t is even: 2^31 - 2 is the largest that fits, 2^31 the first that does not, while
      // p - 2 * t (p = 0) would still fit.
      {"2t at its largest", half - 1, 0, 1, 0, fails::none, -(2 * (half - 1))},
      {"2t one past the top", half, 0, 1, 0, fails::steps, 0},
      // 2 * t = -2^31 and -2^31 - 2, while p - 2 * t (p = -3) would still fit.
      {"2t at the bottom", -half, 3, 1, 0, fails::none, top - 2},
      {"2t one past the bottom", -half - 1, 3, 1, 0, fails::steps, 0},
      // p - 2 * t = -1 + 2^31 and 0 + 2^31.
      {"p - 2t at the top", -half, 1, 1, 0, fails::none, top},
      {"p - 2t one past the top", -half, 0, 1, 0, fails::steps, 0},
      // p - 2 * t = -2 - (2^31 - 2) and -3 - (2^31 - 2).
      {"p - 2t at the bottom", half - 1, 2, 1, 0, fails::none, bottom},
      {"p - 2t one past the bottom", half - 1, 3, 1, 0, fails::steps, 0},
      // s = -1 before the wrap: s + c = -2^31 and -2^31 - 1. A negative s plus an Integer c
      // never passes the top: -1 + (2^31 - 1) is the largest.
      {"s + c at the bottom", 0, 1, 1, bottom + 1, fails::none, bottom},
      {"s + c one past the bottom", 0, 1, 1, bottom, fails::wrap, 0},
      {"s + c at its largest", 0, 1, 1, top, fails::none, top - 1},
  };
  for (const component& k : components) {
    for (const auto& c : cases) {
      generator_state g = initial_generator_state();
      g.*k.s = c.s;
      g.*k.a = c.a;
      g.*k.b = c.b;
      g.*k.c = c.c;
      const std::string what = std::string(k.name) + " component, " + c.what;
      const std::string raised = raised_by([&] { quotient_sum(g); });
      switch (c.failure) {
        case fails::none:
          EXPECT_EQ(raised, "nothing raised") << what;
          EXPECT_EQ(g.*k.s, c.after) << what;
          break;
        case fails::steps:
          EXPECT_EQ(raised, overflow_at(k.steps_line)) << what;
          EXPECT_EQ(g.*k.s, c.s) << what << ": assigned only after its checks";
          break;
        case fails::wrap:
          EXPECT_EQ(raised, overflow_at(k.wrap_line)) << what;
          break;
      }
    }
  }
}

// The modulus takes the sign of b (floored) and the quotient is truncated, for every pair of signs,
// for b = -1, whose quotient of -2^31 is 2^31, and for b = -2^31. With a = 1 and c = 0 a state
// steps to m - b - 2t.
TEST_F(GeneratorBounds, ModulusFlooredAndQuotientTruncatedForEverySign) {
  const struct {
    std::int32_t s, b;
    fails failure;
    std::int32_t after;
  } cases[] = {
      {7, 3, fails::none, -6},                     // m = 1, t = 2
      {-7, 3, fails::none, 3},                     // m = 2, t = -2
      {7, -3, fails::none, 5},                     // m = -2, t = -2
      {-7, -3, fails::none, -2},                   // m = -1, t = 2
      {6, -3, fails::none, 7},                     // m = 0, t = -2
      {5, -1, fails::none, 11},                    // m = 0, t = -5
      {-(half - 1), -1, fails::none, bottom + 3},  // t = 2^30 - 1, 2t the largest that fits
      {-half, -1, fails::steps, 0},                // 2t = 2^31
      {bottom, -1, fails::steps, 0},               // t = 2^31
      {1, bottom, fails::none, 1},                 // m = 1 - 2^31, t = 0
      {-1, top, fails::none, -1},                  // m = 2^31 - 2, t = 0
  };
  for (const component& k : components) {
    for (const auto& c : cases) {
      generator_state g = initial_generator_state();
      g.*k.s = c.s;
      g.*k.a = 1;
      g.*k.b = c.b;
      g.*k.c = 0;
      const std::string what =
          std::string(k.name) + " component, " + std::to_string(c.s) + " by " + std::to_string(c.b);
      const std::string raised = raised_by([&] { quotient_sum(g); });
      if (c.failure == fails::none) {
        EXPECT_EQ(raised, "nothing raised") << what;
        EXPECT_EQ(g.*k.s, c.after) << what;
      } else {
        EXPECT_EQ(raised, overflow_at(k.steps_line)) << what;
      }
    }
  }
}

// What a step of a component must give, worked out exactly (every product of two Integers fits
// 64 bits): the new state, or the line of the check that refuses it.
struct step_result {
  std::int64_t state;
  fails failure;
};
step_result exact_step(std::int64_t s, std::int64_t a, std::int64_t b, std::int64_t c) {
  const auto fits = [](std::int64_t v) { return v >= bottom && v <= top; };
  std::int64_t t = s / b, m = s % b;
  if (m != 0 && (m < 0) != (b < 0)) m += b;
  const std::int64_t p = a * m - a * b;
  if (!fits(p) || !fits(2 * t) || !fits(p - 2 * t)) return {0, fails::steps};
  const std::int64_t next = p - 2 * t;
  if (next >= 0) return {next, fails::none};
  return fits(next + c) ? step_result{next + c, fails::none} : step_result{0, fails::wrap};
}

// A step is exact whenever its intermediate results fit Integer, also where a * (s mod b) alone
// is far past 2^31 (or below -2^31): p = a * (m - b) is what must fit, not its two products.
// States drawn so that a * m passes 2^31 while |a * (m - b)| is at most 2^31, for either sign of
// a and of b; the first, 39999 with a = 65536 and b = 40000, steps to -65536.
TEST_F(GeneratorBounds, StepsAreExactWhereTheMultiplierTimesTheModulusPasses2To31) {
  struct hostile {
    std::int32_t s, a, b, c;
  };
  std::vector<hostile> cases = {{39999, 65536, 40000, 0}};
  std::mt19937_64 random(31);
  const auto in = [&](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  constexpr std::int64_t two_31 = std::int64_t{1} << 31;
  while (cases.size() < 4000) {
    const std::int64_t magnitude = in(2, 1 << 16);
    const std::int64_t k = two_31 / magnitude;  // a * m passes 2^31 for m > k
    const std::int64_t b = in(k + 2, top);
    const std::int64_t m = in(std::max(k + 1, b - k), b - 1);  // |a * (m - b)| <= 2^31
    // s = q * b + m, floored, within Integer; half the time with b and m negated, as a modulus
    // of negative sign floors to a remainder of its sign.
    const bool negative_b = in(0, 1) == 1;
    const std::int64_t q = in((bottom + b) / b, (top - b) / b);
    const std::int64_t signed_b = negative_b ? -b : b, signed_m = negative_b ? -m : m;
    const std::int64_t a = in(0, 1) == 1 ? -magnitude : magnitude;
    cases.push_back({static_cast<std::int32_t>(q * signed_b + signed_m),
                     static_cast<std::int32_t>(a), static_cast<std::int32_t>(signed_b),
                     static_cast<std::int32_t>(in(0, top))});
  }
  int exact = 0;
  for (const component& k : components) {
    for (const hostile& c : cases) {
      const step_result expected = exact_step(c.s, c.a, c.b, c.c);
      generator_state g = initial_generator_state();
      g.*k.s = c.s;
      g.*k.a = c.a;
      g.*k.b = c.b;
      g.*k.c = c.c;
      const std::string what = std::string(k.name) + " component, s = " + std::to_string(c.s) +
                               ", a = " + std::to_string(c.a) + ", b = " + std::to_string(c.b) +
                               ", c = " + std::to_string(c.c);
      const std::string raised = raised_by([&] { quotient_sum(g); });
      if (expected.failure == fails::none) {
        ++exact;
        ASSERT_EQ(raised, "nothing raised") << what;
        ASSERT_EQ(g.*k.s, expected.state) << what;
      } else {
        ASSERT_EQ(raised,
                  overflow_at(expected.failure == fails::steps ? k.steps_line : k.wrap_line))
            << what;
      }
    }
  }
  // Most of the states step to a result that fits: the sweep is of exact steps.
  EXPECT_GT(exact, 3 * 3600);
  EXPECT_EQ(exact_step(39999, 65536, 40000, 0).state, -65536);
}

// The modulus is added to a negative result only: a step that gives exactly 0 leaves 0. With
// the program's own constants, p - 2t = a * (m - b) - 2t is 0 for t = a * (m - b) / 2, that is
// for s = t * b + (m - b) (or t * b when m = 0), for every m whose a * (m - b) is even.
TEST_F(GeneratorBounds, AStepThatGivesZeroKeepsZero) {
  int zeros = 0;
  for (const component& k : components) {
    const generator_state start = initial_generator_state();
    const std::int64_t a = start.*k.a, b = start.*k.b;
    for (std::int64_t m = 0; m < b; ++m) {
      if ((a * (m - b)) % 2 != 0) continue;
      const std::int64_t t = a * (m - b) / 2;
      const auto s = static_cast<std::int32_t>(t * b + (m == 0 ? 0 : m - b));
      ASSERT_EQ(exact_step(s, a, b, start.*k.c).state, 0) << k.name << ", m = " << m;
      generator_state g = start;
      g.*k.s = s;
      const std::string what = std::string(k.name) + " component from " + std::to_string(s);
      EXPECT_EQ(raised_by([&] { quotient_sum(g); }), "nothing raised") << what;
      EXPECT_EQ(g.*k.s, 0) << what;
      ++zeros;
    }
  }
  // 177 is odd and 171 too: half of randomx's moduli; every one of the others'.
  EXPECT_EQ(zeros, 88 + 176 + 178);
}

// With s = 0 and b = 1 the first component becomes -a. Divided by 2^-104, 2^24 - 1 gives the
// largest Single real exactly; 2^24 gives 2^128, past it.
TEST_F(GeneratorBounds, QuotientAtTheLargestSingleRealAndPast) {
  const std::string range = "CONSTRAINT_ERROR : aleatab_k09:50 range check failed";
  const struct {
    std::int32_t a;
    const char* raised;
  } cases[] = {
      {-16777215, "nothing raised"},
      {-16777216, range.c_str()},
      {16777215, "nothing raised"},  // -(2^24 - 1): minus the largest, and no wrap (c = 0)
      {16777216, range.c_str()},
  };
  for (const auto& c : cases) {
    generator_state g = initial_generator_state();
    g.randomx = 0;
    g.ax = c.a;
    g.bx = 1;
    g.cx = 0;
    g.fx = std::ldexp(1.0f, -104);
    EXPECT_EQ(raised_by([&] { quotient_sum(g); }), c.raised) << "a = " << c.a;
  }
}

// Before w - 0.5 is rounded to an Integer it must lie in -2^31 .. 2^31 - 1. Single reals near
// 2^31 are 128 apart below it: 2^31 - 128 passes, 2^31 (w - 0.5 = 2^31 - 0.5) does not; and
// -2^31 itself fails, since w - 0.5 lies below -2^31.
TEST_F(GeneratorBounds, FractionalPartAtTheIntegerBounds) {
  const std::string overflow = overflow_at(51);
  const struct {
    float w;
    const char* raised;
  } cases[] = {
      {2147483520.0f, "nothing raised"},  // N = 2^31 - 128: the result is 0
      {2147483648.0f, overflow.c_str()},
      // N = -2^31 + 127, which the conversion to Single real rounds back to w: the result is 0.
      {-2147483520.0f, "nothing raised"},
      {-2147483648.0f, overflow.c_str()},
  };
  for (const auto& c : cases) {
    float result = -1;
    EXPECT_EQ(raised_by([&] { result = fractional_part(c.w); }), c.raised) << c.w;
    if (std::string(c.raised) == "nothing raised") {
      EXPECT_EQ(result, 0.0f) << c.w;
    }
  }
}

}  // namespace
