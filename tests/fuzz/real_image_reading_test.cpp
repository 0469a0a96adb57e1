// The fuzz target's reading of an image takes blanks, one "-", digits, the point and an exponent,
// and nothing else: a character that a C library's number reading would skip or take (the other
// white space, a "+") must make it refuse, or an image with one would pass for a good one.
#include "real_image_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RealImageReading, TakesTheLayoutsApart) {
  real_image_parts parts;
  ASSERT_TRUE(read_real_image("  -12.50", parts));
  EXPECT_EQ(parts.blanks, 2);
  EXPECT_TRUE(parts.minus);
  EXPECT_EQ(parts.before_point, "12");
  EXPECT_EQ(parts.after_point, "50");
  EXPECT_FALSE(parts.has_exponent);

  real_image_parts e;
  ASSERT_TRUE(read_real_image("1.5E-007", e));
  EXPECT_EQ(e.blanks, 0);
  EXPECT_FALSE(e.minus);
  EXPECT_TRUE(e.has_exponent);
  EXPECT_EQ(e.exponent_sign, '-');
  EXPECT_EQ(e.exponent_digits, "007");
}

// The characters a place takes: "#" for any digit.
bool takes(const std::string& accepted, char c) {
  const bool digit = c >= '0' && c <= '9';
  return accepted.find(digit ? '#' : c) != std::string::npos;
}

const char classes[] = {' ', '\t', '\n', '\v', '\f', '\r', '+', '-',
                        '0', '7',  '.',  'E',  'e',  'x',  '\0'};

std::string shown(const std::string& image) {
  std::string s;
  for (const char c : image) {
    if (c >= ' ') {
      s.push_back(c);
    } else {
      s.push_back('\\');
      s.append(std::to_string(int{c}));
    }
  }
  return s;
}

// Every class of character the reading treats apart, put in at every place of a good image and
// put in the place of each of its characters: only a blank in front, one "-" after the blanks,
// digits where digits go, the point, "E" and the exponent's own sign are taken.
TEST(RealImageReading, RefusesEveryOtherCharacterAtEveryPlace) {
  const struct {
    std::string good;
    std::vector<std::string> inserted;   // what each place takes before good[place]
    std::vector<std::string> replacing;  // what takes the place of good[place]
  } images[] = {
      {"  1.5", {" ", " ", " -#", "#", "#", "#"}, {" ", " -#", "#", ".", "#"}},
      {" -1.5E+2",
       {" ", " ", "#", "#", "#", "#", "", "#", "#"},
       {" ", " -#", "#", ".", "#", "E", "+-", "#"}},
  };
  for (const auto& g : images) {
    ASSERT_EQ(g.inserted.size(), g.good.size() + 1);
    ASSERT_EQ(g.replacing.size(), g.good.size());
    for (std::size_t place = 0; place <= g.good.size(); ++place) {
      for (const char c : classes) {
        std::string image = g.good.substr(0, place) + c + g.good.substr(place);
        real_image_parts parts;
        EXPECT_EQ(read_real_image(image, parts), takes(g.inserted[place], c))
            << "\"" << shown(image) << "\"";
        if (place == g.good.size()) continue;
        image = g.good;
        image[place] = c;
        EXPECT_EQ(read_real_image(image, parts), takes(g.replacing[place], c))
            << "\"" << shown(image) << "\"";
      }
    }
  }
}

}  // namespace
