// The real image of any 80-bit pattern with any fore, aft and exp, in a work area of exactly
// the documented size: the layout the rules give, digits that stand for the value, exact digits
// for a Single real, the floating-point mode reset, and nothing written when it refuses.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "exact_decimal.h"
#include "fuzz_support.h"
#include "real_image_reading.h"
#include "runtime/errors.h"
#include "runtime/platform.h"
#include "textout/real_image.h"

namespace {

struct request {
  long double v;
  bool from_single;
  std::uint32_t single_bits;
  int fore, aft, exp;
  int places;  // digits after the point: aft, but at least one
};

enum class kind { zero, infinity, not_a_number, finite };

struct extended_bits {
  std::uint64_t significand;
  unsigned exponent;
  bool negative;
};

extended_bits bits_of(long double v) {
  extended_bits b{};
  std::uint16_t top = 0;
  std::memcpy(&b.significand, &v, 8);
  std::memcpy(&top, reinterpret_cast<const char*>(&v) + 8, 2);
  b.exponent = top & 0x7FFFu;
  b.negative = (top & 0x8000u) != 0;
  return b;
}

kind kind_of(const extended_bits& b) {
  const bool integer_bit = (b.significand >> 63) != 0;
  if (b.exponent == 0x7FFF) {
    return b.significand == std::uint64_t{1} << 63 ? kind::infinity : kind::not_a_number;
  }
  // With an exponent but no integer bit (an unnormal) the unit refuses the operand and every
  // comparison comes out unordered, as for a NaN.
  if (b.exponent != 0 && !integer_bit) return kind::not_a_number;
  return b.significand == 0 ? kind::zero : kind::finite;
}

std::string right_justified(const std::string& s, int width) {
  return static_cast<int>(s.size()) < width
             ? std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s
             : s;
}

std::string stars(int n) {
  return std::string(static_cast<std::size_t>(n > 0 ? n : 0), '*');
}

std::string special_image(const request& r, const std::string& text, int k) {
  return text + stars(r.fore + r.aft + 1 - k) + (r.exp != 0 ? stars(r.exp + 1) : "");
}

std::string zero_image(const request& r, bool negative) {
  std::string image = right_justified(negative ? "-0" : "0", r.fore) + "." +
                      std::string(static_cast<std::size_t>(r.places), '0');
  if (r.exp != 0)
    image += "E+" + std::string(static_cast<std::size_t>(r.exp > 2 ? r.exp - 1 : 1), '0');
  return image;
}

void check_fixed(const request& r, bool negative, const std::string& image) {
  real_image_parts parts;
  require(read_real_image(image, parts) && !parts.has_exponent, "fixed layout: \"" + image + "\"");
  require(parts.minus == negative, "sign: \"" + image + "\"");
  require(parts.before_point == "0" || parts.before_point[0] != '0', "leading zero: " + image);
  const int used = static_cast<int>(parts.before_point.size()) + (negative ? 1 : 0);
  require(parts.blanks == (r.fore > used ? r.fore - used : 0), "blanks: \"" + image + "\"");
  require(static_cast<int>(parts.after_point.size()) == r.places, "aft: \"" + image + "\"");
  require(digits_stand_for(std::fabs(r.v), parts.before_point + parts.after_point, -r.places),
          "digits: \"" + image + "\"");
  if (r.from_single && r.aft <= 17 && scaled_magnitude_below_1e18(r.single_bits, r.places)) {
    const std::string exact = expected_fixed_image(
        negative, rounded_scaled_magnitude(r.single_bits, r.places), r.fore, r.places);
    require(image == exact, "\"" + image + "\", exactly \"" + exact + "\"");
  }
}

void check_exponent(const request& r, bool negative, const std::string& image) {
  real_image_parts parts;
  require(read_real_image(image, parts) && parts.has_exponent, "exponent layout: " + image);
  require(parts.minus == negative, "sign: \"" + image + "\"");
  require(parts.before_point.size() == 1 && parts.before_point[0] != '0', "first digit: " + image);
  const int used = 1 + (negative ? 1 : 0);
  require(parts.blanks == (r.fore > used ? r.fore - used : 0), "blanks: \"" + image + "\"");
  require(static_cast<int>(parts.after_point.size()) == r.places, "aft: \"" + image + "\"");
  const int e = std::stoi(parts.exponent_digits);
  const std::string unpadded = std::to_string(e);
  const int zeros = r.exp - 1 - static_cast<int>(unpadded.size());
  require(parts.exponent_digits ==
              std::string(static_cast<std::size_t>(zeros > 0 ? zeros : 0), '0') + unpadded,
          "exponent digits: \"" + image + "\"");
  require(e != 0 || parts.exponent_sign == '+', "exponent sign: \"" + image + "\"");
  const int signed_e = parts.exponent_sign == '-' ? -e : e;
  require(
      digits_stand_for(std::fabs(r.v), parts.before_point + parts.after_point, signed_e - r.places),
      "digits: \"" + image + "\"");
}

request read_request(input_reader& in) {
  request r{};
  const std::uint8_t mode = in.byte();
  r.fore = in.byte();
  r.aft = in.byte();
  // Mostly fixed notation, the program's; any exp in the other half.
  const std::uint8_t exp = in.byte();
  r.exp = (mode & 2) != 0 ? exp : 0;
  r.places = r.aft > 0 ? r.aft : 1;
  r.from_single = (mode & 1) != 0;
  if (r.from_single) {
    r.single_bits = in.u32();
    r.v = static_cast<long double>(std::bit_cast<float>(r.single_bits));
  } else {
    unsigned char bytes[sizeof(long double)] = {};
    for (int i = 0; i < 10; ++i) bytes[i] = in.byte();
    std::memcpy(&r.v, bytes, sizeof r.v);
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  input_reader in{data, size};
  const int before = in.byte() % 16;
  // A control word left by someone else: exceptions stay masked, precision and rounding vary.
  const std::uint8_t mode_bits = in.byte();
  const auto left_word = static_cast<std::uint16_t>(0x007F | ((mode_bits & 0x0F) << 8));
  const request r = read_request(in);
  const extended_bits b = bits_of(r.v);
  const auto fore = static_cast<field>(r.fore), aft = static_cast<field>(r.aft),
             exp = static_cast<field>(r.exp);

  work_area area = make_work_area(before, real_image_size);
  std::string image;
  try {
    platform::set_float_control_word(left_word);
    const int end = set_image_real(r.v, fore, aft, exp, area.bytes.data(), before);
    require(platform::float_control_word() == 0x037F, "the reset mode stays in force");
    require(prefix_untouched(area), "characters before the position changed");
    require(end > before && end - before <= real_image_size, "image length");
    image = written(area, end);
  } catch (const error_raised&) {
    require(platform::float_control_word() == 0x037F, "the reset mode stays in force");
    require(kind_of(b) == kind::finite && r.exp == 0, "only a fixed image of a number refuses");
    require(current_error.id == &constraint_error, "a refused image raises constraint_error");
    require(decimal_magnitude(std::fabs(r.v), r.places) > 524, "refused with under 526 digits");
    require(untouched(area), "a refused image wrote to the work area");
    return 0;
  }

  // The same image again, from the reset mode: the mode left behind made no difference.
  work_area again = make_work_area(before, real_image_size);
  const int end_again = set_image_real(r.v, fore, aft, exp, again.bytes.data(), before);
  require(written(again, end_again) == image, "image depends on the mode left behind");

  switch (kind_of(b)) {
    case kind::zero:
      require(image == zero_image(r, b.negative), "zero: \"" + image + "\"");
      break;
    case kind::infinity:
      require(image == special_image(r, b.negative ? "-Inf" : "+Inf", 4), "infinity: " + image);
      break;
    case kind::not_a_number:
      require(image == special_image(r, "NaN", 3), "NaN: \"" + image + "\"");
      break;
    case kind::finite:
      if (r.exp == 0) {
        require(decimal_magnitude(std::fabs(r.v), r.places) < 527, "526 digits exceeded");
        check_fixed(r, b.negative, image);
      } else {
        check_exponent(r, b.negative, image);
      }
      break;
  }
  return 0;
}
