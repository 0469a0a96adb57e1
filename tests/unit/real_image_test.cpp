#include "textout/real_image.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "error_matchers.h"
#include "runtime/platform.h"

namespace {

std::string image(long double v, field fore, field aft, field exp) {
  char s[real_image_size];
  const int p = set_image_real(v, fore, aft, exp, s, 0);
  return std::string(s, static_cast<std::size_t>(p));
}

std::string table_image(float v) {
  return image(static_cast<long double>(v), 3, 7, 0);
}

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
    long double v;
    field fore, aft, exp;
    const char* image;
  } cases[] = {
      {1234.567L, 3, 2, 3, "  1.23E+03"},
      {-0.00123L, 2, 3, 2, "-1.230E-3"},
      {0.0L, 3, 2, 3, "  0.00E+00"},
      {0.0L, 1, 0, 1, "0.0E+0"},  // aft 0 still gives one digit; at least one exponent digit
      {2.5L, 1, 0, 0, "2.5"},
      {0.25L, 0, 1, 0, "0.3"},  // fore 0 still shows the leading zero
      {-7.0L, 0, 1, 0, "-7.0"},
      {9.5L, 1, 0, 2, "9.5E+0"},
      {99.96L, 1, 1, 2, "1.0E+2"},  // rounding up moves the exponent
      {1e-300L, 2, 3, 4, " 1.000E-300"},
      {std::numeric_limits<long double>::infinity(), 0, 0, 0, "+Inf"},
      {std::numeric_limits<long double>::infinity(), 3, 2, 2, "+Inf*****"},
      {std::numeric_limits<long double>::quiet_NaN(), 1, 1, 1, "NaN**"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(image(c.v, c.fore, c.aft, c.exp), c.image)
        << c.v << " fore " << int{c.fore} << " aft " << int{c.aft} << " exp " << int{c.exp};
  }
}

TEST(RealImage, ExtendedRangeAtTheEdges) {
  // The largest and the smallest magnitudes still convert in exponent notation.
  const long double largest = std::numeric_limits<long double>::max();
  EXPECT_EQ(image(largest, 1, 5, 5), "1.18973E+4932");
  EXPECT_EQ(image(-std::numeric_limits<long double>::denorm_min(), 1, 2, 5), "-3.65E-4951");
  // Fixed notation needs one digit per integer digit: up to 526 of them.
  // 5e518 has 519 integer digits, 7 more after the point: 526 in all. (Its leading digits may
  // read 4999... or 5000..., as the value is not exact.)
  const std::string big = image(5e518L, 3, 7, 0);
  EXPECT_EQ(big.size(), 519u + 1 + 7);
  EXPECT_TRUE(big[0] == '4' || big[0] == '5') << big.substr(0, 20);
  EXPECT_EQ(big.substr(500), std::string(19, '0') + ".0000000");
  EXPECT_EQ(raised_by([] { image(5e519L, 3, 7, 0); }),
            "CONSTRAINT_ERROR : a-tiflau: image needs more than 526 digits");
  EXPECT_EQ(raised_by([&] { image(largest, 255, 255, 0); }),
            "CONSTRAINT_ERROR : a-tiflau: image needs more than 526 digits");
}

TEST(RealImage, LargestFieldsFitTheWorkArea) {
  const std::string inf = image(-std::numeric_limits<long double>::infinity(), 255, 255, 255);
  EXPECT_EQ(inf.size(), static_cast<std::size_t>(real_image_size));
  EXPECT_EQ(image(-1e-4000L, 255, 255, 255).size(), 254u + 1 + 1 + 255 + 1 + 1 + 254);
}

TEST(RealImage, ResetsTheFloatingPointUnitFirst) {
  platform::set_float_control_word(0x0C7F);  // toward zero, 24-bit precision
  EXPECT_EQ(table_image(1.0f / 256), "  0.0039063");
  EXPECT_EQ(platform::float_control_word(), 0x037F);
}

}  // namespace
