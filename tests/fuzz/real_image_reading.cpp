/*
 * Takes the text of a real number apart and checks digits against a long double magnitude. The
 * reader walks the text once from the left, each step starting at the index where the previous one
 * stopped. The digit check scales the magnitude until the last digit it compares stands for units,
 * with a tolerance that grows with the roundings spent.
 */
#include "real_image_reading.h"

#include <cmath>
#include <cstdint>

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t digits_from(const std::string& s, std::size_t i, std::string& out) {
  const std::size_t start = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  out = s.substr(start, i - start);
  return i;
}

// m * 10^k, and how many roundings that took.
struct scaled_value {
  long double r;
  int roundings;
};

scaled_value scaled(long double m, int k) {
  const int n = k < 0 ? -k : k;
  if (n <= 27) {  // 10^27 = 5^27 * 2^27 and 5^27 < 2^64: every power up to it is exact
    long double p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return {k < 0 ? m / p : m * p, 1};
  }
  // In two steps, so that neither power leaves the Extended real range.
  const int half = k / 2;
  // Halving drops an odd unit, which k - half puts back: k = -45 gives -22 and -23.
  return {m * std::pow(10.0L, static_cast<long double>(half)) *
              std::pow(10.0L, static_cast<long double>(k - half)),
          6};
}

}  // namespace

// Sets has_exponent but never clears it, so a caller that looks at it must pass fresh parts.
bool read_real_image(const std::string& image, real_image_parts& parts) {
  std::size_t i = 0;
  while (i < image.size() && image[i] == ' ') ++i;
  parts.blanks = static_cast<int>(i);
  parts.minus = i < image.size() && image[i] == '-';
  if (parts.minus) ++i;
  i = digits_from(image, i, parts.before_point);
  if (parts.before_point.empty() || i >= image.size() || image[i] != '.') return false;
  i = digits_from(image, i + 1, parts.after_point);
  if (i == image.size()) return !parts.after_point.empty();
  if (image[i] != 'E' || i + 1 >= image.size()) return false;
  parts.has_exponent = true;
  parts.exponent_sign = image[i + 1];
  if (parts.exponent_sign != '+' && parts.exponent_sign != '-') return false;
  i = digits_from(image, i + 2, parts.exponent_digits);
  return i == image.size() && !parts.exponent_digits.empty();
}

bool digits_stand_for(long double magnitude, const std::string& digits, int last_place) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return scaled(magnitude, -last_place).r <= 0.5000001L;
  const std::string significant = digits.substr(first);
  // Eighteen digits are below 2^64, so stoull cannot overflow on them.
  const std::size_t kept = significant.size() < 18 ? significant.size() : 18;
  if (significant.find_first_not_of('0', kept) != std::string::npos) return false;
  // "00120" with last_place -2 keeps 120 and gives k = 2, so a magnitude of 1.2 is compared as
  // 120.
  const int k = -(last_place + static_cast<int>(significant.size() - kept));
  const auto value = static_cast<long double>(std::stoull(significant.substr(0, kept)));
  const scaled_value s = scaled(magnitude, k);
  const int steps = (k < 0 ? -k : k) / 22 + 4 + s.roundings;
  // Near 10^18 each step widens the tolerance by about 0.054.
  return std::fabs(s.r - value) <= 0.5000001L + steps * 0x1p-64L * s.r;
}

long double decimal_magnitude(long double magnitude, int places) {
  return std::log10(magnitude) + static_cast<long double>(places);
}
