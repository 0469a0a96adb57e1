#include "table/generator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "error_matchers.h"
#include "platform/float_mode.h"

namespace {

std::uint32_t bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

class Generator : public ::testing::Test {
 protected:
  void SetUp() override { platform::init_float(); }
  generator_state g = initial_generator_state();
};

TEST_F(Generator, StateAfterKnownCalls) {
  struct expected {
    int call;
    std::int32_t x, y, z;
  };
  const expected trace[] = {{1, 15109, 19245, 16217},
                            {2, 10776, 10309, 3111},
                            {3, 26558, 17291, 14479},
                            {20, 2819, 20191, 26391}};
  int call = 0;
  for (const expected& e : trace) {
    while (call < e.call) {
      wichmann_hill(g);
      ++call;
    }
    EXPECT_EQ(g.randomx, e.x) << "after call " << e.call;
    EXPECT_EQ(g.randomy, e.y) << "after call " << e.call;
    EXPECT_EQ(g.randomz, e.z) << "after call " << e.call;
  }
}

TEST_F(Generator, SumAndResultBitPatterns) {
  struct expected {
    int call;
    std::uint32_t w, result;
  };
  const expected calls[] = {
      {1, 0x3FD5A0BD, 0x3F2B417A},  // N = 1: 5611709 / 2^23
      {2, 0x3F4C7B3F, 0x3F4C7B3F},  // N = 0: w itself
      {6, 0x3F87F518, 0x3D7EA300},  // 65187 / 2^20
  };
  generator_state copy = g;
  int call = 0;
  for (const expected& e : calls) {
    while (call < e.call - 1) {
      wichmann_hill(g);
      ++call;
    }
    copy = g;
    EXPECT_EQ(bits(quotient_sum(copy)), e.w) << "call " << e.call;
    EXPECT_EQ(bits(wichmann_hill(g)), e.result) << "call " << e.call;
    ++call;
  }
}

TEST_F(Generator, TwentyCallsStayPositiveAndWithinTheirRanges) {
  float w_min = 10, w_max = -10;
  int w_min_call = 0, w_max_call = 0;
  float last = 0;
  for (int call = 1; call <= 20; ++call) {
    generator_state copy = g;
    const float w = quotient_sum(copy);
    if (w < w_min) w_min = w, w_min_call = call;
    if (w > w_max) w_max = w, w_max_call = call;
    last = wichmann_hill(g);
    EXPECT_GE(g.randomx, 1070);
    EXPECT_LE(g.randomx, 26963);
    EXPECT_GE(g.randomy, 613);
    EXPECT_LE(g.randomy, 27575);
    EXPECT_GE(g.randomz, 2113);
    EXPECT_LE(g.randomz, 27373);
  }
  EXPECT_EQ(bits(w_min), 0x3F1CE004u);
  EXPECT_EQ(w_min_call, 4);
  EXPECT_EQ(bits(w_max), 0x3FF72480u);
  EXPECT_EQ(w_max_call, 7);
  EXPECT_EQ(bits(last), 0x3F213280u);  // 82533 / 2^17
}

TEST_F(Generator, NegativeStates) {
  g.randomx = -200;  // m = 154, t = -1, p = -3933, s = -3931, then + 30269
  wichmann_hill(g);
  EXPECT_EQ(g.randomx, 26338);

  g = initial_generator_state();
  g.randomx = -34;  // the value after the 48th call from the seeds
  wichmann_hill(g);
  EXPECT_EQ(g.randomx, 24455);
}

TEST(FractionalPart, RoundsHalvesAwayFromZero) {
  platform::init_float();
  const struct {
    float w, result;
  } cases[] = {
      {0.5f, 0.5f}, {1.5f, 0.5f},    {2.0f, 0.0f},  {0.25f, 0.25f},
      {0.0f, 1.0f}, {-0.25f, 0.75f}, {-1.0f, 1.0f}, {2.75f, 0.75f},
  };
  for (const auto& c : cases) EXPECT_EQ(fractional_part(c.w), c.result) << "w = " << c.w;
}

// For 0 < w < 0.5 the integer part taken is 0 and the result is w itself, down to the smallest
// subnormal; the values around that range keep their results (1.0 for 0 and for any tiny
// negative w, whose w + 1 rounds to 1).
TEST(FractionalPart, OfTinyAndSmallValues) {
  platform::init_float();
  const struct {
    std::uint32_t w, result;
  } cases[] = {
      {0x00000001, 0x00000001},  // the smallest subnormal, 2^-149
      {0x007FFFFF, 0x007FFFFF},  // the largest subnormal
      {0x00800000, 0x00800000},  // the smallest normal
      {0x0D800000, 0x0D800000},  // 2^-100
      {0x1F000000, 0x1F000000},  // 2^-65
      {0x1F3FFFFF, 0x1F3FFFFF},  // about 4.07e-20, the largest whose rounded steps reach -1
      {0x1F400000, 0x1F400000}, {0x1F800000, 0x1F800000},  // 2^-64
      {0x3EFFFFFF, 0x3EFFFFFF},                            // the largest Single real below 0.5
      {0x3F000000, 0x3F000000},                            // 0.5: N = 0 from the other side
      {0x00000000, 0x3F800000},                            // 0 gives 1.0
      {0x80000000, 0x3F800000},                            // so does -0
      {0x80000001, 0x3F800000},                            // -2^-149 + 1 rounds to 1.0
      {0x9F3FFFFF, 0x3F800000}, {0xBF000000, 0x3F000000},  // -0.5: N = -1
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bits(fractional_part(std::bit_cast<float>(c.w))), c.result) << std::hex << c.w;
  }
}

generator_state with(void (*poison)(generator_state&)) {
  generator_state g = initial_generator_state();
  poison(g);
  return g;
}

TEST(GeneratorChecks, EachCheckCarriesItsLocation) {
  platform::init_float();
  const struct {
    const char* what;
    void (*poison)(generator_state&);
    const char* report;
  } cases[] = {
      {"first product", [](generator_state& g) { g.ax = 1 << 30; },
       "CONSTRAINT_ERROR : aleatab_k09:44 overflow check failed"},
      {"first doubled quotient",
       [](generator_state& g) { g.randomx = INT32_MIN, g.ax = 1, g.bx = 1; },
       "CONSTRAINT_ERROR : aleatab_k09:44 overflow check failed"},
      {"first wrap", [](generator_state& g) { g.cx = INT32_MIN; },
       "CONSTRAINT_ERROR : aleatab_k09:45 overflow check failed"},
      {"second product", [](generator_state& g) { g.ay = 1 << 30; },
       "CONSTRAINT_ERROR : aleatab_k09:46 overflow check failed"},
      {"second wrap", [](generator_state& g) { g.cy = INT32_MIN; },
       "CONSTRAINT_ERROR : aleatab_k09:47 overflow check failed"},
      {"third doubled quotient",
       [](generator_state& g) { g.randomz = INT32_MAX, g.az = 1, g.bz = 1; },
       "CONSTRAINT_ERROR : aleatab_k09:48 overflow check failed"},
      {"third wrap", [](generator_state& g) { g.cz = INT32_MIN; },
       "CONSTRAINT_ERROR : aleatab_k09:49 overflow check failed"},
      {"quotient beyond Single real", [](generator_state& g) { g.fx = 1e-40f; },
       "CONSTRAINT_ERROR : aleatab_k09:50 range check failed"},
      {"division by a zero divisor", [](generator_state& g) { g.fy = 0.0f; },
       "CONSTRAINT_ERROR : aleatab_k09:50 range check failed"},
      {"sum beyond Integer", [](generator_state& g) { g.fz = 1e-6f; },
       "CONSTRAINT_ERROR : aleatab_k09:51 overflow check failed"},
      {"zero modulus divisor", [](generator_state& g) { g.bx = 0; },
       "CONSTRAINT_ERROR : aleatab_k09:44 divide by zero"},
  };
  for (const auto& c : cases) {
    generator_state g = with(c.poison);
    EXPECT_EQ(raised_by([&] { wichmann_hill(g); }), c.report) << c.what;
  }
}

// The range check of the roundings to Single real, at its bounds. With a = 0 and b = 1 a state s
// steps to -2s (plus c when negative), so the first quotient can be made (2^24 - 1) * 2^104, the
// largest Single real, or its negative, exactly: it passes, and one divisor ulp smaller does not.
TEST(GeneratorChecks, RangeCheckAtTheLargestSingleReal) {
  platform::init_float();
  const float exact = std::ldexp(1.0f, -103);
  const float smaller = std::nextafter(exact, 0.0f);
  const char* const failed = "CONSTRAINT_ERROR : aleatab_k09:50 range check failed";
  const struct {
    std::int32_t s, c;
    float fx;
    const char* report;
  } cases[] = {
      {-16777215, 30269, exact, "nothing raised"},  // x = 33554430
      {-16777215, 30269, smaller, failed},
      {16777215, 0, exact, "nothing raised"},  // x = -33554430
      {16777215, 0, smaller, failed},
  };
  for (const auto& c : cases) {
    generator_state g = initial_generator_state();
    g.randomx = c.s, g.ax = 0, g.bx = 1, g.cx = c.c, g.fx = c.fx;
    EXPECT_EQ(raised_by([&] { quotient_sum(g); }), c.report) << c.s << " / " << c.fx;
  }
}

// Each check fed each class of poison that can reach it: a NaN, an infinity and a zero of either
// sign as each divisor, a zero modulus in each component, a NaN, infinities and zeros as the sum
// whose fractional part is taken. A NaN fails every range check; an infinite divisor makes its
// quotient 0, which passes.
TEST(GeneratorChecks, EachClassOfPoison) {
  platform::init_float();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const char* const range = "CONSTRAINT_ERROR : aleatab_k09:50 range check failed";
  const char* const fraction = "CONSTRAINT_ERROR : aleatab_k09:51 overflow check failed";
  float generator_state::*const divisors[] = {&generator_state::fx, &generator_state::fy,
                                              &generator_state::fz};
  for (int k = 0; k < 3; ++k) {
    const struct {
      float value;
      const char* report;
    } cases[] = {{nan, range},  {-nan, range}, {inf, "nothing raised"}, {-inf, "nothing raised"},
                 {0.0f, range}, {-0.0f, range}};
    for (const auto& c : cases) {
      generator_state g = initial_generator_state();
      g.*divisors[k] = c.value;
      EXPECT_EQ(raised_by([&] { quotient_sum(g); }), c.report)
          << "divisor " << k << " = " << c.value;
    }
  }
  std::int32_t generator_state::*const moduli[] = {&generator_state::bx, &generator_state::by,
                                                   &generator_state::bz};
  const int lines[] = {44, 46, 48};
  for (int k = 0; k < 3; ++k) {
    generator_state g = initial_generator_state();
    g.*moduli[k] = 0;
    EXPECT_EQ(raised_by([&] { quotient_sum(g); }),
              "CONSTRAINT_ERROR : aleatab_k09:" + std::to_string(lines[k]) + " divide by zero")
        << "modulus " << k;
  }
  for (float w : {nan, -nan, inf, -inf}) {
    EXPECT_EQ(raised_by([&] { fractional_part(w); }), fraction) << w;
  }
  // d = -0.5 rounds away from zero to N = -1, for either zero.
  EXPECT_EQ(fractional_part(0.0f), 1.0f);
  EXPECT_EQ(fractional_part(-0.0f), 1.0f);
}

TEST(GeneratorChecks, ComponentKeepsItsValueWhenItsStepsFail) {
  generator_state g = initial_generator_state();
  g.ay = 1 << 30;
  EXPECT_NE(raised_by([&] { wichmann_hill(g); }), "nothing raised");
  EXPECT_EQ(g.randomx, 15109);  // the first component was updated before the failure
  EXPECT_EQ(g.randomy, 20001);
  EXPECT_EQ(g.randomz, 30001);
}

TEST(FractionalPart, ChecksTheRangeOfItsRounding) {
  EXPECT_EQ(raised_by([] { fractional_part(3e9f); }),
            "CONSTRAINT_ERROR : aleatab_k09:51 overflow check failed");
  EXPECT_EQ(raised_by([] { fractional_part(-3e9f); }),
            "CONSTRAINT_ERROR : aleatab_k09:51 overflow check failed");
  // The Single reals on either side of the Integer range: d = w - 0.5 must lie in it.
  EXPECT_EQ(raised_by([] { fractional_part(2147483520.0f); }), "nothing raised");
  EXPECT_EQ(raised_by([] { fractional_part(-2147483520.0f); }), "nothing raised");
  EXPECT_EQ(raised_by([] { fractional_part(2147483648.0f); }),
            "CONSTRAINT_ERROR : aleatab_k09:51 overflow check failed");
  EXPECT_EQ(raised_by([] { fractional_part(-2147483648.0f); }),
            "CONSTRAINT_ERROR : aleatab_k09:51 overflow check failed");
}

}  // namespace
