// The generator's checks at exactly the bounds they guard and one past, reached with hostile
// states and constants: each intermediate result fits Integer (-2^31 .. 2^31 - 1) or is refused,
// each conversion lies within Single real's range or is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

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
