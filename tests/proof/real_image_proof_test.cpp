// The real image of Single reals against their exact decimal rounding: a sample here, every
// pattern below 1 and a large sample over all magnitudes in the exhaustive suite.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exact_decimal.h"
#include "parallel_check.h"
#include "real_image_checks.h"

namespace {

constexpr std::uint64_t slice = 1 << 16;

// The worked examples of the real image: they hold the oracle itself to the rules.
TEST(exact_decimal, gives_the_worked_examples) {
  struct example {
    std::uint32_t bits;
    int fore, aft;
    const char* image;
  };
  const example examples[] = {
      {0x3F2B417A, 3, 7, "  0.6689678"},  // the first row of the table
      {0x3B800000, 3, 7, "  0.0039063"},  // 1/256, a half rounded away from zero
      {0x3C400000, 3, 7, "  0.0117188"},  // 3/256
      {0x3D7EA300, 3, 7, "  0.0621672"},  // 65187/2^20
      {std::bit_cast<std::uint32_t>(0.816918f), 3, 7, "  0.8169180"},
      {0x3F7FFFFF, 3, 7, "  0.9999999"},  // the largest Single real below 1
      {0x00000000, 3, 7, "  0.0000000"},
      {0x80000000, 3, 7, " -0.0000000"},  // negative zero
      {0xB1800000, 3, 7, " -0.0000000"},  // -2^-28: the sign comes from the value
      {0xC0B00000, 3, 7, " -5.5000000"},
      {0x437F0000, 3, 7, "255.0000000"},
      {0xC2F68000, 3, 7, "-123.2500000"},  // widened by one position
      {0x40200000, 3, 0, "  2.5"},         // aft 0 still gives one digit
      {0x3E800000, 3, 1, "  0.3"},         // 0.25 to one digit: the half goes up
      {0xBE800000, 0, 1, "-0.3"},
      {0x3F800000, 1, 2, "1.00"},
      {0x4479C000, 2, 3, "999.000"},  // 999 in two positions
  };
  for (const example& e : examples) {
    const int places = e.aft > 0 ? e.aft : 1;
    EXPECT_EQ(expected_fixed_image(sign_bit(e.bits), rounded_scaled_magnitude(e.bits, places),
                                   e.fore, places),
              e.image)
        << std::hex << e.bits;
  }
}

TEST(exact_decimal, rounds_subnormals_and_halves_exactly) {
  // The smallest subnormal is 2^-149: far below half of 10^-17.
  EXPECT_EQ(decimal_digits(rounded_scaled_magnitude(0x00000001, 17)), "0");
  // 2^-24 * 10^7 = 0.596..., 2^-25 * 10^7 = 0.298...
  EXPECT_EQ(decimal_digits(rounded_scaled_magnitude(0x33800000, 7)), "1");
  EXPECT_EQ(decimal_digits(rounded_scaled_magnitude(0x33000000, 7)), "0");
  // 2^-8 * 10^7 = 39062.5 exactly, and 1 - 2^-24 times 10^7 = 9999999.40...
  EXPECT_EQ(decimal_digits(rounded_scaled_magnitude(0x3B800000, 7)), "39063");
  EXPECT_EQ(decimal_digits(rounded_scaled_magnitude(0x3F7FFFFF, 7)), "9999999");
  // 2^63 is far from the sample's range but exact all the same.
  EXPECT_EQ(decimal_digits(rounded_scaled_magnitude(0x5F000000, 0)), "9223372036854775808");
}

TEST(exact_decimal, finds_the_last_pattern_below_1e18) {
  // Independent of the integer decision: the products below are exact in Extended real.
  for (int aft = 0; aft < sample_afts; ++aft) {
    const std::uint32_t last = largest_pattern_below_1e18(aft);
    long double scale = 1;
    for (int k = 0; k < aft; ++k) scale *= 10;
    EXPECT_LT(static_cast<long double>(std::bit_cast<float>(last)) * scale, 1e18L) << aft;
    EXPECT_GE(static_cast<long double>(std::bit_cast<float>(last + 1)) * scale, 1e18L) << aft;
  }
  EXPECT_EQ(largest_pattern_below_1e18(0), 0x5D5E0B6Bu);   // 999999984306749440
  EXPECT_EQ(largest_pattern_below_1e18(17), 0x411FFFFFu);  // the last Single real below 10
}

TEST(real_image_proof, matches_every_1021st_pattern_below_one) {
  const check_tally t = check_in_parallel(
      0, patterns_below_one / 1021, slice,
      [](std::uint64_t b, std::uint64_t e) { return check_below_one(b, e, 1021); });
  EXPECT_EQ(t.failures, 0u) << t.first_failure;
}

TEST(real_image_proof, matches_a_sample_of_all_magnitudes) {
  const check_tally t = check_in_parallel(0, sample_afts * 20000, slice, check_random_sample);
  EXPECT_EQ(t.failures, 0u) << t.first_failure;
}

TEST(real_image_proof, matches_at_the_ends_of_the_sample_range) {
  for (int aft = 0; aft < sample_afts; ++aft) {
    const std::uint32_t last = largest_pattern_below_1e18(aft);
    for (const std::uint32_t bits : {last, last | 0x80000000u, 0u, 0x80000000u, 1u, 0x80000001u}) {
      const int places = aft > 0 ? aft : 1;
      EXPECT_EQ(
          product_image(bits, 3, aft, 0),
          expected_fixed_image(sign_bit(bits), rounded_scaled_magnitude(bits, places), 3, places))
          << std::hex << bits << " aft " << std::dec << aft;
    }
  }
}

// The exponent notation's worked examples, which hold its oracle to the rules.
TEST(exact_decimal, gives_the_worked_examples_of_the_exponent_notation) {
  struct example {
    float v;
    int fore, places, exp;
    const char* image;
  };
  const example examples[] = {
      {1234.567f, 3, 3, 3, "  1.235E+03"},
      {-0.00123f, 2, 3, 2, "-1.230E-3"},
      {9.5f, 1, 1, 2, "9.5E+0"},
      {99.96f, 1, 1, 2, "1.0E+2"},  // rounding up moves the exponent
      {0.125f, 0, 1, 1, "1.3E-1"},  // a half, away from zero
      {-1.0f, 4, 3, 5, "  -1.000E+0000"},
  };
  for (const example& e : examples) {
    std::string image;
    ASSERT_TRUE(
        expected_exponent_image(std::bit_cast<std::uint32_t>(e.v), e.fore, e.places, e.exp, image))
        << e.v;
    EXPECT_EQ(image, e.image) << e.v;
  }
}

// Ties at every aft: 1 + 2^-(F + 1) and 10 - 3 * 2^-(F + 1) are exactly halfway between two
// images of F + 1 significant digits; and 10^(F + 1) - 1/2 rounds up to the next power of ten,
// where the image divides by ten and raises the exponent. Each with either sign, against the
// oracle, and the values next to the powers of ten from 10^-5 to 10^6.
TEST(real_image_proof, exponent_notation_at_ties_and_next_to_powers_of_ten) {
  std::vector<float> values;
  for (int places = 1; places <= 17; ++places) {
    values.push_back(1.0f + std::ldexp(1.0f, -(places + 1)));
    values.push_back(10.0f - 3 * std::ldexp(1.0f, -(places + 1)));
    if (places <= 5) values.push_back(std::pow(10.0f, static_cast<float>(places + 1)) - 0.5f);
  }
  for (int e = -5; e <= 6; ++e) {
    const float power = std::pow(10.0f, static_cast<float>(e));
    values.push_back(std::nextafter(power, 0.0f));
    values.push_back(power);
    values.push_back(std::nextafter(power, 1e30f));
  }
  for (const float v : values) {
    for (const float signed_v : {v, -v}) {
      const auto bits = std::bit_cast<std::uint32_t>(signed_v);
      for (int aft = 0; aft < sample_afts; ++aft) {
        for (const int exp : {1, 2, 3, 5}) {
          std::string expected, failure;
          if (!expected_exponent_image(bits, 3, aft > 0 ? aft : 1, exp, expected)) continue;
          EXPECT_TRUE(exponent_image_matches(bits, 3, aft, exp, failure)) << failure;
        }
      }
    }
  }
}

TEST(real_image_proof, exponent_notation_matches_a_sample) {
  const check_tally t = check_in_parallel(0, sample_afts * 20000, slice, check_exponent_sample);
  EXPECT_EQ(t.failures, 0u) << t.first_failure;
}

TEST(real_image_exhaustive, exponent_notation_matches_a_large_sample) {
  const check_tally t =
      check_in_parallel(0, std::uint64_t{sample_afts} << 22, slice, check_exponent_sample);
  EXPECT_EQ(t.failures, 0u) << t.first_failure;
}

TEST(real_image_exhaustive, matches_every_pattern_below_one) {
  const check_tally t =
      check_in_parallel(0, patterns_below_one, slice,
                        [](std::uint64_t b, std::uint64_t e) { return check_below_one(b, e, 1); });
  EXPECT_EQ(t.failures, 0u) << t.first_failure;
}

TEST(real_image_exhaustive, matches_a_large_sample_of_all_magnitudes) {
  const check_tally t =
      check_in_parallel(0, std::uint64_t{sample_afts} << 24, slice, check_random_sample);
  EXPECT_EQ(t.failures, 0u) << t.first_failure;
}

}  // namespace
