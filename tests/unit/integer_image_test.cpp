/*
 * Checks the text that the integer image routines put into a caller's buffer: plain, padded, in
 * another base, and unsigned. Each call takes a start position and returns the position just past
 * its last character, so a test cuts the image out between the two and compares it whole. The last
 * test goes through put_int instead and compares what was written to the channel.
 */
#include "textout/integer_image.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "channel_fixture.h"
#include "error_matchers.h"

namespace {

// The width is a minimum: 12345 in width 4 still takes five characters. The sign counts towards
// it, so -7 gets two blanks.
TEST(IntegerImage, RightJustifiedInItsWidth) {
  const struct {
    std::int32_t v;
    field width;
    const char* image;
  } cases[] = {
      {1, 4, "   1"},
      {20, 4, "  20"},
      {-7, 4, "  -7"},
      {12345, 4, "12345"},
      {0, 4, "   0"},
      {0, 0, "0"},
      {INT32_MIN, 4, "-2147483648"},
      {INT32_MAX, 0, "2147483647"},
      {-1, 1, "-1"},
      {42, 255, nullptr},
  };
  for (const auto& c : cases) {
    // The image starts at index 2, so width 255 ends at 257; the extra elements make room for that
    // shift.
    char s[integer_image_size + 8] = "ab";
    const int p = set_image_width_integer(c.v, c.width, s, 2);
    const std::string image(s + 2, static_cast<std::size_t>(p - 2));
    EXPECT_EQ(std::string(s, 2), "ab") << "what was before the position stays";
    // The null row is the one of width 255, whose text is built here: 253 blanks and two digits.
    if (c.image != nullptr) {
      EXPECT_EQ(image, c.image) << c.v;
    } else {
      EXPECT_EQ(image, std::string(253, ' ') + "42");
    }
  }
}

TEST(IntegerImage, WithoutWidthHasNoBlank) {
  char s[integer_image_size];
  EXPECT_EQ(std::string(s, static_cast<std::size_t>(set_image_integer(5, s, 0))), "5");
  EXPECT_EQ(std::string(s, static_cast<std::size_t>(set_image_integer(-305, s, 0))), "-305");
}

// The width covers the sign, the base and both # marks: 16#FF# has six characters, so width 8 adds
// two blanks.
TEST(IntegerImage, OtherBases) {
  const struct {
    std::int32_t v;
    number_base base;
    field width;
    const char* image;
  } cases[] = {
      {255, 16, 0, "16#FF#"},
      {-5, 2, 0, "-2#101#"},
      {255, 16, 8, "  16#FF#"},
      {0, 8, 0, "8#0#"},
      {INT32_MIN, 16, 0, "-16#80000000#"},
      {INT32_MIN, 2, 0, "-2#10000000000000000000000000000000#"},
      {35, 10, 0, "10#35#"},
  };
  for (const auto& c : cases) {
    char s[integer_image_size];
    const int p = set_image_based_integer(c.v, c.base, c.width, s, 0);
    EXPECT_EQ(std::string(s, static_cast<std::size_t>(p)), c.image);
  }
  char s[integer_image_size];
  // 17 and 1 are the nearest values on either side of the accepted range.
  EXPECT_EQ(raised_by([&] { set_image_based_integer(1, 17, 0, s, 0); }),
            "CONSTRAINT_ERROR : a-tiinio: base outside 2 .. 16");
  EXPECT_EQ(raised_by([&] { set_image_based_integer(1, 1, 0, s, 0); }),
            "CONSTRAINT_ERROR : a-tiinio: base outside 2 .. 16");
}

// The widest based image, 36 characters, in a width one short of it, equal to it, one more, and
// the widest width of all.
TEST(IntegerImage, BasedImageInWidthsAroundItsLength) {
  const std::string widest = "-2#10000000000000000000000000000000#";
  ASSERT_EQ(widest.size(), 36u);
  for (const int width : {0, 35, 36, 37, 255}) {
    char s[integer_image_size];
    const int p = set_image_based_integer(INT32_MIN, 2, static_cast<field>(width), s, 0);
    // Subtracting only above 36 keeps the unsigned count from wrapping, as it would for width 35.
    // Width 37 gives one blank, 255 gives 219.
    const std::size_t blanks = width > 36 ? static_cast<std::size_t>(width) - 36 : 0;
    EXPECT_EQ(std::string(s, static_cast<std::size_t>(p)), std::string(blanks, ' ') + widest)
        << "width " << width;
  }
}

// The digit count changes at every power of ten, up to the 20 digits of 2^64 - 1.
TEST(IntegerImage, UnsignedDigitsAtThePowersOfTen) {
  std::uint64_t power = 1;
  for (std::size_t digits = 1; digits <= 20; ++digits) {
    std::string first(digits, '0');  // 10^(digits - 1)
    first[0] = '1';
    const bool widest = digits == 20;
    // The largest number with this many digits, such as 999 for three. For 20 digits the product
    // would overflow, so the type's own maximum ends the range.
    const std::uint64_t last = widest ? UINT64_MAX : power * 10 - 1;
    const std::string nines = widest ? "18446744073709551615" : std::string(digits, '9');
    const struct {
      std::uint64_t v;
      const std::string& image;
    } ends[] = {{power, first}, {last, nines}};
    for (const auto& e : ends) {
      char s[32];
      EXPECT_EQ(std::string(s, static_cast<std::size_t>(set_image_unsigned_64(e.v, s, 0))),
                e.image);
      // The 32-bit routine must agree wherever the value fits, which is last so for 1000000000.
      if (e.v <= UINT32_MAX) {
        const auto v32 = static_cast<std::uint32_t>(e.v);
        EXPECT_EQ(std::string(s, static_cast<std::size_t>(set_image_unsigned(v32, s, 0))), e.image);
      }
    }
    if (!widest) power *= 10;
  }
  char s[32];
  // Zero is below the first power of ten, so the loop does not reach it.
  EXPECT_EQ(std::string(s, static_cast<std::size_t>(set_image_unsigned(0, s, 0))), "0");
  EXPECT_EQ(std::string(s, static_cast<std::size_t>(set_image_unsigned(UINT32_MAX, s, 0))),
            "4294967295");
}

// The integer field takes the plain image for width 0 in base 10, the padded one for another
// width, the based one for another base, and places it on current_output.
TEST_F(ChannelTest, IntegerFieldPicksItsImage) {
  const struct {
    std::int32_t item;
    field width;
    number_base base;
    const char* written;
  } cases[] = {
      {5, 0, 10, "5"},        {-5, 4, 10, "  -5"},      {12345, 4, 10, "12345"},
      {255, 0, 16, "16#FF#"}, {255, 8, 16, "  16#FF#"}, {-5, 0, 2, "-2#101#"},
  };
  for (const auto& c : cases) {
    start_afresh();
    put_int(c.item, c.width, c.base);
    EXPECT_EQ(written(), c.written) << c.item << " " << int(c.width) << " " << c.base;
  }
  // The widest field, in either image.
  start_afresh();
  // -2147483648 has 11 characters, which leaves 244 blanks; -16#1# below has six, which leaves
  // 249.
  put_int(INT32_MIN, 255, 10);
  EXPECT_EQ(written(), std::string(244, ' ') + "-2147483648");
  start_afresh();
  put_int(-1, 255, 16);
  EXPECT_EQ(written(), std::string(249, ' ') + "-16#1#");
}

}  // namespace
