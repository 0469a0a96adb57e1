// The real image of any 80-bit pattern with any fore, aft and exp, in a work area of exactly
// the documented size: the layout the rules give, digits that stand for the value, exact digits
// for a Single real, the floating-point mode reset, and nothing written when it refuses. Built
// twice: over the product's arithmetic and over the project's own (real_image_fuzz_soft).
#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "exact_decimal.h"
#include "extended/extended_soft.h"
#include "extended/extended_x87.h"
#include "fuzz_support.h"
#include "platform/float_mode.h"
#include "real_image_reading.h"
#include "runtime/errors.h"
#include "textout/real_image.h"

namespace {

struct request {
  extended_real v;
  bool from_single;
  std::uint32_t single_bits;
  int fore, aft, exp;
  int places;  // digits after the point: aft, but at least one
};

enum class kind { zero, infinity, not_a_number, finite };

// The class of a value as the unit's own comparisons see it, not from the bit formulas the image
// uses: a NaN, or an encoding the unit refuses, is unequal to itself; an infinity lies above the
// largest finite value.
kind kind_of(extended_real fields) {
  const long double v = extended_x87::from_fields(fields);
  if (!extended_x87::equal(v, v)) return kind::not_a_number;
  if (extended_x87::equal(v, 0)) return kind::zero;
  if (extended_x87::less(std::numeric_limits<long double>::max(), extended_x87::abs(v))) {
    return kind::infinity;
  }
  return kind::finite;
}

long double magnitude_of(const request& r) {
  return extended_x87::abs(extended_x87::from_fields(r.v));
}

// A zero: the sign of its sign bit, every digit 0, the places after the point, and with an
// exponent one of zeros.
void check_zero(const request& r, const std::string& image) {
  real_image_parts parts;
  require(read_real_image(image, parts), "zero layout: \"" + image + "\"");
  require(parts.minus == negative(r.v), "zero sign: \"" + image + "\"");
  require(static_cast<int>(parts.after_point.size()) == r.places, "zero aft: \"" + image + "\"");
  const std::string digits = parts.before_point + parts.after_point + parts.exponent_digits;
  require(digits.find_first_not_of('0') == std::string::npos, "zero digits: \"" + image + "\"");
  require(parts.has_exponent == (r.exp != 0) && parts.exponent_sign == '+',
          "zero exponent: \"" + image + "\"");
}

// An infinity or a NaN: its text, then nothing but stars.
void check_special(const std::string& text, const std::string& image) {
  require(image.compare(0, text.size(), text) == 0 &&
              image.find_first_not_of('*', text.size()) == std::string::npos,
          "special value: \"" + image + "\"");
}

void check_fixed(const request& r, bool negative, const std::string& image) {
  real_image_parts parts;
  require(read_real_image(image, parts) && !parts.has_exponent, "fixed layout: \"" + image + "\"");
  require(parts.minus == negative, "sign: \"" + image + "\"");
  require(parts.before_point == "0" || parts.before_point[0] != '0', "leading zero: " + image);
  const int used = static_cast<int>(parts.before_point.size()) + (negative ? 1 : 0);
  require(parts.blanks == (r.fore > used ? r.fore - used : 0), "blanks: \"" + image + "\"");
  require(static_cast<int>(parts.after_point.size()) == r.places, "aft: \"" + image + "\"");
  require(digits_stand_for(magnitude_of(r), parts.before_point + parts.after_point, -r.places),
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
  require(digits_stand_for(magnitude_of(r), parts.before_point + parts.after_point,
                           signed_e - r.places),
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
    r.v = extended_soft::from_single(std::bit_cast<float>(r.single_bits));
  } else {
    r.v.significand = in.u64();
    const std::uint8_t low = in.byte();
    r.v.sign_exponent = static_cast<std::uint16_t>(low | (in.byte() << 8));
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
  const auto fore = static_cast<field>(r.fore), aft = static_cast<field>(r.aft),
             exp = static_cast<field>(r.exp);

  work_area area = make_work_area(before, real_image_size);
  std::string image;
  int end = 0;
  platform::set_float_control_word(left_word);
  if (!raised_in([&] { end = set_image_real(r.v, fore, aft, exp, area.bytes.data(), before); })) {
    require(platform::float_control_word() == 0x037F, "the reset mode stays in force");
    require(prefix_untouched(area), "characters before the position changed");
    require(end > before && end - before <= real_image_size, "image length");
    image = written(area, end);
  } else {
    require(platform::float_control_word() == 0x037F, "the reset mode stays in force");
    require(kind_of(r.v) == kind::finite && r.exp == 0, "only a fixed image of a number refuses");
    require(errors.current_error.id == &constraint_error,
            "a refused image raises constraint_error");
    require(decimal_magnitude(magnitude_of(r), r.places) > 524, "refused with under 526 digits");
    require(untouched(area), "a refused image wrote to the work area");
    return 0;
  }

  // The same image again, from the reset mode: the mode left behind made no difference.
  work_area again = make_work_area(before, real_image_size);
  const int end_again = set_image_real(r.v, fore, aft, exp, again.bytes.data(), before);
  require(written(again, end_again) == image, "image depends on the mode left behind");

  switch (kind_of(r.v)) {
    case kind::zero:
      check_zero(r, image);
      break;
    case kind::infinity:
      check_special(negative(r.v) ? "-Inf" : "+Inf", image);
      break;
    case kind::not_a_number:
      check_special("NaN", image);
      break;
    case kind::finite:
      if (r.exp == 0) {
        require(decimal_magnitude(magnitude_of(r), r.places) < 527, "526 digits exceeded");
        check_fixed(r, negative(r.v), image);
      } else {
        check_exponent(r, negative(r.v), image);
      }
      break;
  }
  return 0;
}
