// A real image read back into its parts, and whether its digits stand for a given magnitude.
#pragma once

#include <string>

struct real_image_parts {
  int blanks = 0;
  bool minus = false;
  std::string before_point;  // digits
  std::string after_point;   // digits
  bool has_exponent = false;
  char exponent_sign = '+';
  std::string exponent_digits;
};

// False when the image is not blanks, an optional "-", digits, ".", digits and an optional
// exponent "E", a sign and digits.
bool read_real_image(const std::string& image, real_image_parts& parts);

// Whether `digits`, whose last digit stands for 10^last_place, is the magnitude rounded to that
// place, or to its 18 first significant digits with zeros after them. Beyond the half unit of
// the rounding it allows the error of the Extended real steps that bring the magnitude into
// range: at most half a unit in the last place each, one for every power 10^22 divided or
// multiplied out and a few more, and this check's own.
bool digits_stand_for(long double magnitude, const std::string& digits, int last_place);

// log10 of the magnitude times 10^places: about how many integer digits the fixed image needs.
long double decimal_magnitude(long double magnitude, int places);
