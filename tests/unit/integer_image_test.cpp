#include "textout/integer_image.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "error_matchers.h"

namespace {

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
    char s[integer_image_size + 8] = "ab";
    const int p = set_image_width_integer(c.v, c.width, s, 2);
    const std::string image(s + 2, static_cast<std::size_t>(p - 2));
    EXPECT_EQ(std::string(s, 2), "ab") << "what was before the position stays";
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
  EXPECT_EQ(raised_by([&] { set_image_based_integer(1, 17, 0, s, 0); }),
            "CONSTRAINT_ERROR : a-tiinio: base outside 2 .. 16");
  EXPECT_EQ(raised_by([&] { set_image_based_integer(1, 1, 0, s, 0); }),
            "CONSTRAINT_ERROR : a-tiinio: base outside 2 .. 16");
}

}  // namespace
