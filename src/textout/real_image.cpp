#include "textout/real_image.h"

#include <cstdint>
#include <cstring>

#include "extended/extended_real.h"
#include "platform/float_mode.h"
#include "runtime/errors.h"
#include "textout/decimal_digits.h"

namespace {

using extended::value;

// 10^k = 5^k * 2^k, and 5^k fits 64 bits up to 5^27: each power up to 10^22 is exact.
constexpr value exact_power_of_ten(int k) {
  std::uint64_t five_to_k = 1;
  for (int i = 0; i < k; ++i) five_to_k *= 5;
  extended_real v = exact_integer(five_to_k);
  v.sign_exponent = static_cast<std::uint16_t>(v.sign_exponent + k);
  return extended::from_fields(v);
}

constexpr value powten[23] = {
    exact_power_of_ten(0),  exact_power_of_ten(1),  exact_power_of_ten(2),  exact_power_of_ten(3),
    exact_power_of_ten(4),  exact_power_of_ten(5),  exact_power_of_ten(6),  exact_power_of_ten(7),
    exact_power_of_ten(8),  exact_power_of_ten(9),  exact_power_of_ten(10), exact_power_of_ten(11),
    exact_power_of_ten(12), exact_power_of_ten(13), exact_power_of_ten(14), exact_power_of_ten(15),
    exact_power_of_ten(16), exact_power_of_ten(17), exact_power_of_ten(18), exact_power_of_ten(19),
    exact_power_of_ten(20), exact_power_of_ten(21), exact_power_of_ten(22)};
constexpr value ten = powten[1];
constexpr value half = extended::from_fields(extended_half);

// No finite Extended real needs a scale beyond this; it bounds the loops all the same.
constexpr int scale_limit = 5000;

// v = +-significand * 2^(exponent - 63) for a normal v.
int unbiased_exponent(extended_real v) {
  return static_cast<int>(biased_exponent(v)) - extended_bias;
}

// The decimal core: a magnitude as an integer and a power of ten, rounded as each notation
// rounds, and nothing of how it is laid out.

// |v| as digits * 10^exponent, with at most 18 significant digits (10^18 itself where a half
// carries a fixed-notation value to it); a zero is 0 * 10^0, which each notation lays out as
// the zero it is.
struct decimal {
  std::uint64_t digits;
  int exponent;
};

enum class kind { finite, zero, infinity, not_a_number };

kind classify(extended_real v) {
  const unsigned exponent = biased_exponent(v);
  if (exponent == extended_max_exponent) {
    return v.significand == extended_integer_bit ? kind::infinity : kind::not_a_number;
  }
  // An unnormal (exponent set, integer bit clear) is an invalid operand to the unit, which
  // compares it as unordered, as it does a NaN.
  if (exponent != 0 && (v.significand & extended_integer_bit) == 0) return kind::not_a_number;
  if (v.significand == 0) return kind::zero;
  return kind::finite;
}

// The magnitude x of a finite nonzero value, scaled by powers of ten divided out of it (negative
// when multiplied in) and counted in scale.
struct scaled {
  value x;
  int scale;
};

scaled magnitude(extended_real v) {
  const value x = extended::from_fields(v);
  return {negative(v) ? extended::negate(x) : x, 0};
}

// Brings c.x from below 10^(S-1) (`up`, multiplying) or from 10^S and above (dividing) into
// [10^(S-1), 10^S): by 10^22 while that stays short of the range, then by a bisection over the
// powers 10^1 .. 10^22, which moves one power of ten more, or back, where it closes outside it.
template <bool up>
[[gnu::cold]] void approach(scaled& c, value low, value high) {
  const auto moved = [](value y, int m) {
    return up ? extended::mul(y, powten[m]) : extended::div(y, powten[m]);
  };
  const auto moved_back = [](value y) {
    return up ? extended::div(y, ten) : extended::mul(y, ten);
  };
  const auto short_of_range = [&](value y) {
    return up ? extended::less(y, low) : extended::less_equal(high, y);
  };
  const auto past_range = [&](value y) {
    return up ? extended::less_equal(high, y) : extended::less(y, low);
  };
  constexpr int direction = up ? -1 : 1;
  while (short_of_range(moved(c.x, 22)) && direction * c.scale <= scale_limit) {
    c.x = moved(c.x, 22);
    c.scale += direction * 22;
  }
  if (direction * c.scale > scale_limit) {
    raise_exception(constraint_error, "a-tiflau: scale out of range");
  }
  int lo = 1, hi = 22, m;
  value y;
  for (;;) {
    m = (lo + hi) / 2;
    y = moved(c.x, m);
    if (short_of_range(y)) {
      if (lo >= hi) {
        ++m;
        y = moved(y, 1);
        break;
      }
      lo = m + 1;
    } else if (past_range(y)) {
      if (lo >= hi) {
        --m;
        y = moved_back(y);
        break;
      }
      hi = m - 1;
    } else {
      break;
    }
  }
  c.x = y;
  c.scale += direction * m;
}

// c.x into [10^(S-1), 10^S), S <= 18, plus a half, divided once more by ten when the half carries
// it to 10^S.
[[gnu::cold]] void adjust_scale(scaled& c, int S) {
  const value low = powten[S - 1];
  const value high = powten[S];
  if (extended::less(c.x, low)) {
    approach<true>(c, low, high);
  } else if (extended::less_equal(high, c.x)) {
    approach<false>(c, low, high);
  }
  c.x = extended::add(c.x, half);
  if (extended::less_equal(high, c.x)) {
    c.x = extended::div(c.x, ten);
    c.scale += 1;
  }
}

// The exact integer part of x (0 <= x < 2^64), read off the significand and the exponent: the
// value the unit's conversion gives, without the conversion, which on the x87 sets the precision
// flag that init_float has just cleared, and reaches 2^64.
std::uint64_t convert_integer(value x) {
  const extended_real f = extended::fields_of(x);
  const int e = unbiased_exponent(f);
  return e < 0 ? 0 : f.significand >> (63 - e);
}

constexpr std::uint64_t pow5[18] = {
    1,         5,          25,         125,         625,          3125,
    15625,     78125,      390625,     1953125,     9765625,      48828125,
    244140625, 1220703125, 6103515625, 30517578125, 152587890625, 762939453125};

// |v| * 10^F rounded, for a magnitude that is a Single real, when F <= 17 and |v| * 10^F stays
// below 10^18, which covers every value the program prints. The two Extended operations of
// scaled_decimal (the product and the added half) are then exact: |v| has 24 significant bits and
// 10^F = 5^F * 2^F with 5^F below 2^40, so |v| * 10^F fits the 64-bit significand, and so does
// |v| * 10^F + 0.5 (its significand is shown below to stay under 2^64). The integer is therefore
// the one scaled_decimal computes, found here without the unit. Any other value takes the
// general path.
bool single_real_decimal(extended_real v, int F, decimal& d) {
  constexpr std::uint64_t ten_to_18 = 1000000000000000000u;
  if (F > 17 || (v.significand & ((std::uint64_t{1} << 40) - 1)) != 0) return false;
  // |v| = M * 2^(e - 23) with M its 24 significant bits, so |v| * 10^F = N / 2^shift.
  const std::uint64_t N = (v.significand >> 40) * pow5[F];  // below 2^24 * 5^17 < 2^63.5
  const int shift = 23 - unbiased_exponent(v) - F;
  // shift <= 0 is a magnitude of 2^(23 - F) or more, shift > 63 one below 2^-40 / 10^F: both are
  // left to the general path.
  if (shift <= 0 || shift > 63 || (N >> shift) >= ten_to_18) return false;
  // N + 2^62 < 2^63.5 + 2^62 < 2^64: the sum does not overflow.
  d = {(N + (std::uint64_t{1} << (shift - 1))) >> shift, -F};
  return true;
}

// |v| * 10^F rounded to an integer, by Extended operations: the powers of ten go in up to 10^22
// at a time, and once the magnitude reaches 10^18 only 18 significant digits are taken, the
// power of ten left over going to the exponent. The table program never comes here
// (single_real_decimal takes all its values), so it is built for size, as the exponent
// notation's core is.
[[gnu::cold]] decimal scaled_decimal(extended_real v, int F) {
  scaled c = magnitude(v);
  int pending = F;  // powers of ten still to multiply in
  for (;;) {
    if (extended::less_equal(powten[18], c.x)) {
      adjust_scale(c, 18);
      return {convert_integer(c.x), c.scale + pending - F};
    }
    if (pending == 0) return {convert_integer(extended::add(c.x, half)), -F};
    if (pending <= 21) {
      c.x = extended::mul(c.x, powten[pending]);
      pending = 0;
    } else {
      c.x = extended::mul(c.x, powten[22]);
      pending -= 22;
    }
  }
}

// For the fixed notation: |v| rounded to F digits after the point, halves away from zero.
decimal fixed_decimal(extended_real v, kind k, int F) {
  decimal d{0, 0};
  if (k == kind::zero || single_real_decimal(v, F, d)) return d;
  return scaled_decimal(v, F);
}

// For the exponent notation: |v| rounded to F + 1 significant digits, halves away from zero, or
// to 18 when F is larger.
[[gnu::cold]] decimal exponent_decimal(extended_real v, kind k, int F) {
  if (k == kind::zero) return {0, 0};
  scaled c = magnitude(v);
  adjust_scale(c, F <= 17 ? F + 1 : 18);
  return {convert_integer(c.x), c.scale};
}

// The layouts: where the digits of a decimal go, and the images of the values that have none.

int put_chars(char* s, int p, char ch, int n) {
  for (int k = 0; k < n; ++k) s[p++] = ch;
  return p;
}

int set_blanks_and_sign(char* s, int p, char sign, int n) {
  if (sign == '-') {
    p = put_chars(s, p, ' ', n - 1);
    s[p++] = '-';
    return p;
  }
  return put_chars(s, p, ' ', n);
}

// The last `after` digits of v after the point at s[point], the integer digits before it from p.
template <typename Unsigned>
void put_fixed_digits(Unsigned v, char* s, int p, int point, int after, int integer_digits) {
  put_last_digits(put_last_digits(v, s, point + 1, after), s, p, integer_digits);
}

// The digits of the integer d.digits * 10^(d.exponent + F), the integer part right-justified in
// fore positions (a lone 0 when there is none), the point, the last F digits.
int fixed_layout(decimal d, char sign, int F, int fore, char* s, int p) {
  const int zeros = d.exponent + F;  // after the significant digits, never negative
  if (zeros <= F) {
    const int after = F - zeros;  // significant digits after the point, zeros in front of them
    const int integer_digits =
        after >= 20 || d.digits < pow10[after] ? 1 : decimal_length(d.digits) - after;
    p = set_blanks_and_sign(s, p, sign, fore - integer_digits);
    const int point = p + integer_digits;
    s[point] = '.';
    put_chars(s, point + 1 + after, '0', zeros);
    // Every value the table prints has digits that fit 32 bits, divided then in one word.
    if (d.digits >> 32 == 0) {
      put_fixed_digits(static_cast<std::uint32_t>(d.digits), s, p, point, after, integer_digits);
    } else {
      put_fixed_digits(d.digits, s, p, point, after, integer_digits);
    }
    return point + 1 + F;
  }
  // Zeros after the point, and at the end of the integer part.
  const int significant = decimal_length(d.digits);
  if (significant + zeros > real_digits_size) {
    raise_exception(constraint_error, "a-tiflau: image needs more than 526 digits");
  }
  p = set_blanks_and_sign(s, p, sign, fore - (significant + zeros - F));
  put_last_digits(d.digits, s, p, significant);
  p = put_chars(s, p + significant, '0', zeros - F);
  s[p++] = '.';
  return put_chars(s, p, '0', F);
}

// The first significant digit, the point, the other F (d.digits has F + 1 digits, or 18 and F is
// larger: zeros follow), "E", the exponent's sign and digits, zeros in front up to exp - 1.
int exponent_layout(decimal d, char sign, int F, int fore, int exp, char* s, int p) {
  const int significant = decimal_length(d.digits);
  p = set_blanks_and_sign(s, p, sign, fore - 1);
  s[p + 1] = '.';
  s[p] = static_cast<char>('0' + put_last_digits(d.digits, s, p + 2, significant - 1));
  p = put_chars(s, p + 1 + significant, '0', F + 1 - significant);
  s[p++] = 'E';
  const int e = d.exponent + significant - 1;
  s[p++] = e < 0 ? '-' : '+';
  const auto e_magnitude = static_cast<std::uint32_t>(e < 0 ? -e : e);
  const int width = exp - 1 > decimal_length(e_magnitude) ? exp - 1 : decimal_length(e_magnitude);
  put_last_digits(e_magnitude, s, p, width);
  return p + width;
}

int set_special_fill(char* s, int p, int fore, int aft, int exp, int k) {
  p = put_chars(s, p, '*', fore + aft + 1 - k);
  if (exp != 0) p = put_chars(s, p, '*', exp + 1);
  return p;
}

// An infinity, its sign and "Inf", or "NaN"; stars in the place of the rest of the field.
int special_layout(kind k, char sign, int fore, int aft, int exp, char* s, int p) {
  if (k == kind::infinity) {
    s[p] = sign;
    std::memcpy(s + p + 1, "Inf", 3);
    return set_special_fill(s, p + 4, fore, aft, exp, 4);
  }
  std::memcpy(s + p, "NaN", 3);
  return set_special_fill(s, p + 3, fore, aft, exp, 3);
}

}  // namespace

int set_image_real(extended_real v, field fore, field aft, field exp, char* s, int p) {
  platform::init_float();
  const int F = aft > 0 ? aft : 1;
  const char sign = negative(v) ? '-' : '+';
  const kind k = classify(v);
  if (k == kind::infinity || k == kind::not_a_number) {
    return special_layout(k, sign, fore, aft, exp, s, p);
  }
  if (exp != 0) return exponent_layout(exponent_decimal(v, k, F), sign, F, fore, exp, s, p);
  return fixed_layout(fixed_decimal(v, k, F), sign, F, fore, s, p);
}

void put_real(extended_real item, field fore, field aft, field exp) {
  char image[real_image_size];
  const int p = set_image_real(item, fore, aft, exp, image, 0);
  put_item({image, static_cast<std::size_t>(p)});
}
