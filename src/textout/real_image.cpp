#include "textout/real_image.h"

#include <cstdint>
#include <cstring>

#include "runtime/errors.h"
#include "runtime/extended_real.h"
#include "runtime/platform.h"
#include "textout/integer_image.h"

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

enum class kind { finite, zero, infinity, not_a_number };

// v = +-significand * 2^(exponent - 63) for a normal v.
int unbiased_exponent(extended_real v) {
  return static_cast<int>(biased_exponent(v)) - extended_bias;
}

struct conversion {
  value x;          // the magnitude being converted
  extended_real v;  // the value to convert, as stored
  int scale;        // powers of ten divided out of x (negative when multiplied in)
  char sign;        // '+' or '-'
  char digits[real_digits_size];
  int ndigits;
};

kind classify(extended_real v, char& sign) {
  const std::uint64_t mantissa = v.significand;
  sign = negative(v) ? '-' : '+';
  const unsigned exponent = biased_exponent(v);
  const bool integer_bit = (mantissa >> 63) != 0;
  if (exponent == extended_max_exponent) {
    return mantissa == extended_integer_bit ? kind::infinity : kind::not_a_number;
  }
  // An unnormal (exponent set, integer bit clear) is an invalid operand to the unit, which
  // compares it as unordered, as it does a NaN.
  if (exponent != 0 && !integer_bit) return kind::not_a_number;
  if (mantissa == 0) return kind::zero;
  return kind::finite;
}

[[gnu::cold]] void adjust_scale(conversion& c, int S) {
  using extended::less;
  using extended::less_equal;
  using extended::mul;
  const value low = powten[S - 1];
  const value high = powten[S];
  value y = c.x;
  int m = 0;
  if (less(c.x, low)) {
    while (less(mul(c.x, powten[22]), low) && c.scale >= -scale_limit) {
      c.x = mul(c.x, powten[22]);
      c.scale -= 22;
    }
    if (c.scale < -scale_limit) raise_exception(constraint_error, "a-tiflau: scale out of range");
    int lo = 1, hi = 22;
    for (;;) {
      m = (lo + hi) / 2;
      y = mul(c.x, powten[m]);
      if (less(y, low)) {
        if (lo >= hi) {
          ++m;
          y = mul(y, ten);
          break;
        }
        lo = m + 1;
      } else if (less_equal(high, y)) {
        if (lo >= hi) {
          --m;
          y = extended::div(y, ten);
          break;
        }
        hi = m - 1;
      } else {
        break;
      }
    }
    c.x = y;
    c.scale -= m;
  } else if (less_equal(high, c.x)) {
    while (less_equal(high, extended::div(c.x, powten[22])) && c.scale <= scale_limit) {
      c.x = extended::div(c.x, powten[22]);
      c.scale += 22;
    }
    if (c.scale > scale_limit) raise_exception(constraint_error, "a-tiflau: scale out of range");
    int lo = 1, hi = 22;
    for (;;) {
      m = (lo + hi) / 2;
      y = extended::div(c.x, powten[m]);
      if (less(y, low)) {
        if (lo >= hi) {
          --m;
          y = mul(y, ten);
          break;
        }
        hi = m - 1;
      } else if (less_equal(high, y)) {
        if (lo >= hi) {
          ++m;
          y = extended::div(y, ten);
          break;
        }
        lo = m + 1;
      } else {
        break;
      }
    }
    c.x = y;
    c.scale += m;
  }
  c.x = extended::add(c.x, half);
  if (less_equal(high, c.x)) {
    c.x = extended::div(c.x, ten);
    c.scale += 1;
  }
}

// The exact integer part of x (0 <= x < 2^64), read off the significand and the exponent: the
// value the unit's conversion gives, without the conversion, which on the x87 sets the precision
// flag that init_float has just cleared, and reaches 2^64.
std::uint64_t truncation(value x) {
  const extended_real f = extended::fields_of(x);
  const int e = unbiased_exponent(f);
  return e < 0 ? 0 : f.significand >> (63 - e);
}

// The exact integer part of x, as digits.
void convert_integer(conversion& c) {
  const std::uint64_t t = truncation(c.x);
  c.ndigits = t < 1000000000u ? set_image_unsigned(static_cast<std::uint32_t>(t), c.digits, 0)
                              : set_image_unsigned_64(t, c.digits, 0);
}

void append_zeros(conversion& c, int n) {
  if (n > real_digits_size - c.ndigits) {
    raise_exception(constraint_error, "a-tiflau: image needs more than 526 digits");
  }
  std::memset(c.digits + c.ndigits, '0', static_cast<std::size_t>(n));
  c.ndigits += n;
}

int put_chars(char* s, int p, char ch, int n) {
  for (int k = 0; k < n; ++k) s[p++] = ch;
  return p;
}

int put_digits(char* s, int p, const char* digits, int n) {
  std::memcpy(s + p, digits, static_cast<std::size_t>(n));
  return p + n;
}

int set_blanks_and_sign(char* s, int p, char sign, int n) {
  if (sign == '-') {
    p = put_chars(s, p, ' ', n - 1);
    s[p++] = '-';
    return p;
  }
  return put_chars(s, p, ' ', n);
}

int set_special_fill(char* s, int p, int fore, int aft, int exp, int k) {
  p = put_chars(s, p, '*', fore + aft + 1 - k);
  if (exp != 0) p = put_chars(s, p, '*', exp + 1);
  return p;
}

constexpr std::uint64_t pow10[18] = {1,
                                     10,
                                     100,
                                     1000,
                                     10000,
                                     100000,
                                     1000000,
                                     10000000,
                                     100000000,
                                     1000000000,
                                     10000000000,
                                     100000000000,
                                     1000000000000,
                                     10000000000000,
                                     100000000000000,
                                     1000000000000000,
                                     10000000000000000,
                                     100000000000000000};

constexpr std::uint64_t pow5[18] = {
    1,         5,          25,         125,         625,          3125,
    15625,     78125,      390625,     1953125,     9765625,      48828125,
    244140625, 1220703125, 6103515625, 30517578125, 152587890625, 762939453125};

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int decimal_length(std::uint64_t v) {
  int n = 1;
  while (n < 18 && v >= pow10[n]) ++n;
  return n;
}

// Writes the last n digits of v at s[p, p + n), zeros in front where v has fewer, two at a time
// from the last, and returns what is left of v.
std::uint64_t put_last_digits(std::uint64_t v, char* s, int p, int n) {
  int k = p + n;
  for (; k - p >= 2; v /= 100) {
    k -= 2;
    const auto pair = static_cast<std::size_t>(v % 100) * 2;
    s[k] = digit_pairs[pair];
    s[k + 1] = digit_pairs[pair + 1];
  }
  if (k == p) return v;
  s[p] = static_cast<char>('0' + v % 10);
  return v / 10;
}

// The fixed notation's digits and layout for a magnitude that is a Single real, when F <= 17 and
// |v| * 10^F stays below 10^18, which covers every value the program prints. The two Extended
// operations of scaled_digits (the product and the added half) are then exact: |v| has 24
// significant bits and 10^F = 5^F * 2^F with 5^F below 2^40, so |v| * 10^F fits the 64-bit
// significand, and so does |v| * 10^F + 0.5 (its significand is shown below to stay under 2^64). D
// is therefore the integer that scaled_digits computes, found here without the unit, and laid out
// as fixed_layout lays it out. Any other value takes the general path.
bool single_real_image(conversion& c, int F, int fore, char* s, int& p) {
  constexpr std::uint64_t ten_to_18 = 1000000000000000000u;
  if (F > 17 || (c.v.significand & ((std::uint64_t{1} << 40) - 1)) != 0) return false;
  // |v| = M * 2^(e - 23) with M its 24 significant bits, so |v| * 10^F = N / 2^shift.
  const std::uint64_t N = (c.v.significand >> 40) * pow5[F];  // below 2^24 * 5^17 < 2^63.5
  const int shift = 23 - unbiased_exponent(c.v) - F;
  // shift <= 0 is a magnitude of 2^(23 - F) or more, shift > 63 one below 2^-40 / 10^F: both are
  // left to the general path.
  if (shift <= 0 || shift > 63 || (N >> shift) >= ten_to_18) return false;
  // N + 2^62 < 2^63.5 + 2^62 < 2^64: the sum does not overflow.
  const std::uint64_t D = (N + (std::uint64_t{1} << (shift - 1))) >> shift;

  // The layout: the digits before the point (a lone 0 when D < 10^F), the point, the last F digits.
  const int before_point = D < pow10[F] ? 1 : decimal_length(D) - F;
  p = set_blanks_and_sign(s, p, c.sign, fore - before_point);
  s[p + before_point] = '.';
  put_last_digits(put_last_digits(D, s, p + before_point + 1, F), s, p, before_point);
  p += before_point + 1 + F;
  return true;
}

// D := |v| * 10^F rounded to an integer, by Extended operations: the powers of ten go in up to
// 10^22 at a time, and once the magnitude reaches 10^18 only 18 significant digits are taken, the
// rest being zeros. The table program never comes here (single_real_image takes all its values),
// so this path and the ones below it are built for size.
[[gnu::cold]] void scaled_digits(conversion& c, int F) {
  int pending = F;  // powers of ten still to multiply in
  for (;;) {
    if (extended::less_equal(powten[18], c.x)) {
      adjust_scale(c, 18);
      convert_integer(c);
      append_zeros(c, c.scale + pending);
      return;
    }
    if (pending == 0) {
      c.x = extended::add(c.x, half);
      convert_integer(c);
      return;
    }
    if (pending <= 21) {
      c.x = extended::mul(c.x, powten[pending]);
      pending = 0;
    } else {
      c.x = extended::mul(c.x, powten[22]);
      pending -= 22;
    }
  }
}

// The fixed notation's layout of D: the integer digits right-justified in fore positions (a lone
// 0 when there are none), the point, F digits.
[[gnu::cold]] int fixed_layout(conversion& c, int F, int fore, char* s, int p) {
  const int d = c.ndigits;
  if (d <= F) {
    p = set_blanks_and_sign(s, p, c.sign, fore - 1);
    s[p++] = '0';
    s[p++] = '.';
    p = put_chars(s, p, '0', F - d);
    return put_digits(s, p, c.digits, d);
  }
  p = set_blanks_and_sign(s, p, c.sign, fore - (d - F));
  p = put_digits(s, p, c.digits, d - F);
  s[p++] = '.';
  return put_digits(s, p, c.digits + (d - F), F);
}

[[gnu::cold]] int exponent_notation(conversion& c, int F, int fore, int exp, char* s, int p) {
  if (F <= 17) {
    adjust_scale(c, F + 1);
    convert_integer(c);
  } else {
    adjust_scale(c, 18);
    convert_integer(c);
    append_zeros(c, F - 17);
    c.scale -= F - 17;
  }
  p = set_blanks_and_sign(s, p, c.sign, fore - 1);
  s[p++] = c.digits[0];
  s[p++] = '.';
  p = put_digits(s, p, c.digits + 1, c.ndigits - 1);
  s[p++] = 'E';
  const int e = c.scale + F;
  s[p++] = e < 0 ? '-' : '+';
  char exponent_digits[12];
  const int k = set_image_unsigned(static_cast<std::uint32_t>(e < 0 ? -e : e), exponent_digits, 0);
  p = put_chars(s, p, '0', exp - 1 - k);
  return put_digits(s, p, exponent_digits, k);
}

}  // namespace

int set_image_real(extended_real v, field fore, field aft, field exp, char* s, int p) {
  platform::init_float();
  const int F = aft > 0 ? aft : 1;
  conversion c;
  c.v = v;
  c.scale = 0;
  c.ndigits = 0;

  switch (classify(c.v, c.sign)) {
    case kind::zero:
      p = set_blanks_and_sign(s, p, c.sign, fore - 1);
      s[p++] = '0';
      s[p++] = '.';
      p = put_chars(s, p, '0', F);
      if (exp != 0) {
        s[p++] = 'E';
        s[p++] = '+';
        p = put_chars(s, p, '0', exp - 1 > 1 ? exp - 1 : 1);
      }
      return p;
    case kind::infinity:
      s[p++] = c.sign;
      p = put_digits(s, p, "Inf", 3);
      return set_special_fill(s, p, fore, aft, exp, 4);
    case kind::not_a_number:
      p = put_digits(s, p, "NaN", 3);
      return set_special_fill(s, p, fore, aft, exp, 3);
    case kind::finite:
      break;
  }

  if (exp == 0 && single_real_image(c, F, fore, s, p)) return p;
  c.x = c.sign == '-' ? extended::negate(extended::from_fields(v)) : extended::from_fields(v);
  if (exp != 0) return exponent_notation(c, F, fore, exp, s, p);
  scaled_digits(c, F);
  return fixed_layout(c, F, fore, s, p);
}

void put_real(extended_real item, field fore, field aft, field exp) {
  char image[real_image_size];
  const int p = set_image_real(item, fore, aft, exp, image, 0);
  put_item({image, static_cast<std::size_t>(p)});
}
