#include "textout/real_image.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "error_matchers.h"
#include "extended/extended_soft.h"
#include "float_modes.h"
#include "platform/float_mode.h"

namespace {

std::string image(extended_real v, field fore, field aft, field exp) {
  char s[real_image_size];
  const int p = set_image_real(v, fore, aft, exp, s, 0);
  return std::string(s, static_cast<std::size_t>(p));
}

std::string table_image(float v) {
  return image(extended_soft::from_single(v), 3, 7, 0);
}

// The Extended real nearest n / d.
extended_real ratio(std::int32_t n, std::int32_t d) {
  return extended_soft::div(extended_soft::from_integer(n), extended_soft::from_integer(d));
}

// 2^k, and its negative.
extended_real power_of_two(int k, bool negative = false) {
  return {extended_integer_bit,
          static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (extended_bias + k))};
}

constexpr extended_real infinity = {extended_integer_bit, 0x7FFF};
constexpr extended_real minus_infinity = {extended_integer_bit, 0xFFFF};
constexpr extended_real quiet_nan = {0xC000000000000000u, 0x7FFF};
constexpr extended_real largest = {~std::uint64_t{0}, 0x7FFE};

TEST(RealImage, TableFormat) {
  const struct {
    float v;
    const char* image;
  } cases[] = {
      {std::bit_cast<float>(0x3F2B417Au), "  0.6689678"},
      {65187.0f / 1048576.0f, "  0.0621672"},  // zeros fill the places the digits do not reach
      {0.816918f, "  0.8169180"},              // a trailing zero is written
      {1.0f / 256, "  0.0039063"},             // halves are rounded away from zero
      {3.0f / 256, "  0.0117188"},
      {0.0f, "  0.0000000"},
      {-0.0f, " -0.0000000"},
      {-std::ldexp(1.0f, -28), " -0.0000000"},  // the sign comes from the value, not the digits
      {-5.5f, " -5.5000000"},
      {255.0f, "255.0000000"},
      {-123.25f, "-123.2500000"},                // wider than its field rather than cut
      {1e20f, "100000002004087734000.0000000"},  // 18 significant digits, then zeros
      {std::nextafter(1.0f, 0.0f), "  0.9999999"},
      {std::numeric_limits<float>::denorm_min(), "  0.0000000"},
      {std::numeric_limits<float>::infinity(), "+Inf*******"},
      {-std::numeric_limits<float>::infinity(), "-Inf*******"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN********"},
  };
  for (const auto& c : cases) EXPECT_EQ(table_image(c.v), c.image) << c.v;
}

TEST(RealImage, OtherFields) {
  const struct {
    extended_real v;
    field fore, aft, exp;
    const char* image;
  } cases[] = {
      {ratio(1234567, 1000), 3, 2, 3, "  1.23E+03"},
      {ratio(-123, 100000), 2, 3, 2, "-1.230E-3"},
      {{0, 0}, 3, 2, 3, "  0.00E+00"},
      {{0, 0}, 1, 0, 1, "0.0E+0"},  // aft 0 still gives one digit; at least one exponent digit
      {ratio(5, 2), 1, 0, 0, "2.5"},
      // 18 significant digits, then zeros up to the point, right-justified all the same.
      {extended_soft::from_single(1e20f), 25, 1, 0, "    100000002004087734000.0"},
      {extended_soft::from_single(-1e20f), 25, 1, 0, "   -100000002004087734000.0"},
      // More than 17 digits after the point: the significant ones deep in the fraction, zeros
      // after them.
      {power_of_two(-10), 3, 25, 0, "  0.0009765625000000000000000"},
      {power_of_two(-10, true), 1, 18, 0, "-0.000976562500000000"},
      // The Extended real next below 10, times 10^17 and rounded, is just short of 10^18; its
      // half carries it to 10^18, a nineteenth digit and a second one before the point.
      {{0x9FFFFFFFFFFFFFFFu, 0x4002}, 3, 17, 0, " 10.00000000000000000"},
      {ratio(1, 4), 0, 1, 0, "0.3"},  // fore 0 still shows the leading zero
      {ratio(-7, 1), 0, 1, 0, "-7.0"},
      {ratio(19, 2), 1, 0, 2, "9.5E+0"},
      {ratio(9996, 100), 1, 1, 2, "1.0E+2"},          // rounding up moves the exponent
      {power_of_two(-1000), 2, 3, 4, " 9.333E-302"},  // 9.3326...e-302
      {infinity, 0, 0, 0, "+Inf"},
      {infinity, 3, 2, 2, "+Inf*****"},
      {quiet_nan, 1, 1, 1, "NaN**"},
      // The zero, infinity and NaN layouts with an exponent: E+ and max(exp - 1, 1) zeros after
      // a zero; fore + aft + 1 - 4 (or - 3 for NaN) stars and exp + 1 more after the others.
      {{0, 0}, 2, 1, 1, " 0.0E+0"},
      {{0, 0}, 2, 1, 2, " 0.0E+0"},
      {{0, 0x8000}, 3, 2, 4, " -0.00E+000"},
      {{0, 0x8000}, 0, 0, 6, "-0.0E+00000"},
      {infinity, 3, 2, 1, "+Inf****"},
      {minus_infinity, 1, 1, 5, "-Inf******"},  // fore + aft + 1 - 4 < 0: none for the field
      {quiet_nan, 2, 0, 3, "NaN****"},
      {{0x8000000000000001u, 0xFFFF}, 4, 3, 2, "NaN********"},  // a signalling NaN, negative
      {{0x4000000000000000u, 0x3FFF}, 3, 7, 0, "NaN********"},  // an unnormal
  };
  for (const auto& c : cases) {
    EXPECT_EQ(image(c.v, c.fore, c.aft, c.exp), c.image)
        << std::hex << c.v.sign_exponent << ":" << c.v.significand << std::dec << " fore "
        << int{c.fore} << " aft " << int{c.aft} << " exp " << int{c.exp};
  }
}

TEST(RealImage, ExtendedRangeAtTheEdges) {
  // The largest and the smallest magnitudes still convert in exponent notation.
  EXPECT_EQ(image(largest, 1, 5, 5), "1.18973E+4932");
  EXPECT_EQ(image({1, 0x8000}, 1, 2, 5), "-3.65E-4951");  // the smallest denormal, 2^-16445
  // Fixed notation needs one digit per integer digit: up to 526 of them.
  // 2^1723 = 4728055099328154943778909...e494 has 519 integer digits, 7 more after the point:
  // 526 in all, of which the first 18 are significant.
  const std::string big = image(power_of_two(1723), 3, 7, 0);
  EXPECT_EQ(big.size(), 519u + 1 + 7);
  EXPECT_EQ(big.substr(0, 18), "472805509932815494") << big.substr(0, 20);
  EXPECT_EQ(big.substr(18), std::string(501, '0') + ".0000000");
  // 2^1725 (1.92...e519) needs 520.
  EXPECT_EQ(raised_by([] { image(power_of_two(1725), 3, 7, 0); }),
            "CONSTRAINT_ERROR : a-tiflau: image needs more than 526 digits");
  EXPECT_EQ(raised_by([&] { image(largest, 255, 255, 0); }),
            "CONSTRAINT_ERROR : a-tiflau: image needs more than 526 digits");
}

// The fast way to the digits of a Single real at each edge of its gate, and the general way
// just past it: 17 places after the point and 18; a significand one bit wider than a Single
// real's; a magnitude whose scaled value reaches 10^18 and so keeps 18 significant digits only;
// the magnitudes whose scaling would shift by 0 or by 64 places.
TEST(RealImage, DigitsOfASingleRealAtTheEdgesOfTheFastWay) {
  const extended_real third = extended_soft::from_single(std::bit_cast<float>(0x3EAAAAABu));
  const struct {
    const char* what;
    extended_real v;
    field fore, aft;
    const char* image;
  } cases[] = {
      // 11184811 / 2^25 = 0.3333333432674407958984375.
      {"aft 17", third, 1, 17, "0.33333334326744080"},
      {"aft 18", third, 1, 18, "0.333333343267440796"},
      // 1 + 2^-24 = 1.000000059604644775390625, 25 significant bits.
      {"25 bits", {extended_integer_bit | (std::uint64_t{1} << 39), 0x3FFF}, 1, 8, "1.00000006"},
      // 16777215 / 2^20 = 15.99999904632568359375: times 10^17 it passes 10^18, and its 19th
      // digit is rounded away.
      {"19 digits", extended_soft::from_single(std::ldexp(16777215.0f, -20)), 2, 17,
       "15.99999904632568360"},
      {"18 digits", extended_soft::from_single(std::ldexp(16777215.0f, -23)), 1, 17,
       "1.99999988079071045"},
      // 2^22 + 0.5 with one place: scaled by exactly 2^0.
      {"2^22 + 0.5", extended_soft::from_single(4194304.5f), 1, 1, "4194304.5"},
      {"2^21 + 0.25", extended_soft::from_single(2097152.25f), 1, 2, "2097152.25"},
      // 2^-41 and 2^-42 with one place: 63 and 64 places of shift.
      {"2^-41", power_of_two(-41), 1, 1, "0.0"},
      {"2^-42", power_of_two(-42), 1, 1, "0.0"},
      {"-2^-42", power_of_two(-42, true), 1, 1, "-0.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(image(c.v, c.fore, c.aft, 0), c.image) << c.what;
}

// Each field at its extremes, 0 and 255, in both notations, with the image checked in full.
TEST(RealImage, EachFieldAtItsExtremes) {
  const extended_real one_and_a_half = ratio(3, 2), third = ratio(1, 3);
  const struct {
    const char* what;
    extended_real v;
    field fore, aft, exp;
    std::string image;
  } cases[] = {
      {"fore 255", one_and_a_half, 255, 1, 0, std::string(254, ' ') + "1.5"},
      {"fore 255, negative", ratio(-3, 2), 255, 1, 0, std::string(253, ' ') + "-1.5"},
      {"fore 0, negative", ratio(-3, 2), 0, 1, 0, "-1.5"},
      {"aft 255", power_of_two(-10), 1, 255, 0, "0.0009765625" + std::string(245, '0')},
      {"aft 255, 18 digits", third, 1, 255, 0, "0.333333333333333333" + std::string(237, '0')},
      {"aft 0", ratio(1, 3), 1, 0, 0, "0.3"},
      {"exp 255", one_and_a_half, 1, 1, 255, "1.5E+" + std::string(254, '0')},
      {"exp 255, negative exponent", ratio(-3, 200), 1, 1, 255,
       "-1.5E-" + std::string(253, '0') + "2"},
      {"exp 1", ratio(3, 200), 1, 1, 1, "1.5E-2"},
      // 17 places after the point with an exponent, and 18: 18 significant digits, then zeros.
      {"aft 17, exp 2", third, 1, 17, 2, "3.33333333333333333E-1"},
      {"aft 18, exp 2", third, 1, 18, 2, "3.333333333333333330E-1"},
      {"aft 255, exp 2", third, 1, 255, 2, "3.33333333333333333" + std::string(238, '0') + "E-1"},
      {"fore 255, exp 2", third, 255, 1, 2, std::string(254, ' ') + "3.3E-1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(image(c.v, c.fore, c.aft, c.exp), c.image) << c.what;
  }
}

TEST(RealImage, LargestFieldsFitTheWorkArea) {
  const std::string inf = image(minus_infinity, 255, 255, 255);
  EXPECT_EQ(inf.size(), static_cast<std::size_t>(real_image_size));
  EXPECT_EQ(image(power_of_two(-13288, true), 255, 255, 255).size(),
            254u + 1 + 1 + 255 + 1 + 1 + 254);
}

// Whatever the unit holds: a hostile mode, and an exception flagged before it was unmasked, which
// the x87 raises at its next waiting instruction.
TEST(RealImage, ResetsTheFloatingPointUnitFirst) {
  volatile long double zero = 0.0L;
  volatile long double invalid = zero / zero;
  static_cast<void>(invalid);
  platform::set_float_control_word(hostile_float_mode);
  EXPECT_EQ(table_image(1.0f / 256), "  0.0039063");
  EXPECT_EQ(platform::float_control_word(), reset_float_mode);
}

}  // namespace
