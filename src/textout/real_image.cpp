#include "textout/real_image.h"

#include <cstdint>
#include <cstring>

#include "runtime/errors.h"
#include "runtime/platform.h"
#include "textout/integer_image.h"

namespace {

// 10^0 .. 10^22: each is exact in a 64-bit significand.
constexpr long double powten[23] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,
                                    1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L,
                                    1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L};

// No finite Extended real needs a scale beyond this; it bounds the loops all the same.
constexpr int scale_limit = 5000;

enum class kind { finite, zero, infinity, not_a_number };

struct conversion {
  long double x;  // the magnitude being converted
  int scale;      // powers of ten divided out of x (negative when multiplied in)
  char sign;      // '+' or '-'
  char digits[real_digits_size];
  int ndigits;
};

kind classify(long double v, char& sign) {
  std::uint64_t mantissa;
  std::uint16_t sign_exponent;
  std::memcpy(&mantissa, &v, sizeof mantissa);
  std::memcpy(&sign_exponent, reinterpret_cast<const char*>(&v) + sizeof mantissa,
              sizeof sign_exponent);
  sign = (sign_exponent & 0x8000) != 0 ? '-' : '+';
  const unsigned exponent = sign_exponent & 0x7FFFu;
  const bool integer_bit = (mantissa >> 63) != 0;
  if (exponent == 0x7FFF) {
    return mantissa == (std::uint64_t{1} << 63) ? kind::infinity : kind::not_a_number;
  }
  // An unnormal (exponent set, integer bit clear) is an invalid operand to the unit, which
  // compares it as unordered, as it does a NaN.
  if (exponent != 0 && !integer_bit) return kind::not_a_number;
  if (mantissa == 0) return kind::zero;
  return kind::finite;
}

void adjust_scale(conversion& c, int S) {
  const long double low = powten[S - 1];
  const long double high = powten[S];
  long double y = c.x;
  int m = 0;
  if (c.x < low) {
    while (c.x * powten[22] < low && c.scale >= -scale_limit) {
      c.x *= powten[22];
      c.scale -= 22;
    }
    if (c.scale < -scale_limit) raise_exception(constraint_error, "a-tiflau: scale out of range");
    int lo = 1, hi = 22;
    for (;;) {
      m = (lo + hi) / 2;
      y = c.x * powten[m];
      if (y < low) {
        if (lo >= hi) {
          ++m;
          y *= 10.0L;
          break;
        }
        lo = m + 1;
      } else if (y >= high) {
        if (lo >= hi) {
          --m;
          y /= 10.0L;
          break;
        }
        hi = m - 1;
      } else {
        break;
      }
    }
    c.x = y;
    c.scale -= m;
  } else if (c.x >= high) {
    while (c.x / powten[22] >= high && c.scale <= scale_limit) {
      c.x /= powten[22];
      c.scale += 22;
    }
    if (c.scale > scale_limit) raise_exception(constraint_error, "a-tiflau: scale out of range");
    int lo = 1, hi = 22;
    for (;;) {
      m = (lo + hi) / 2;
      y = c.x / powten[m];
      if (y < low) {
        if (lo >= hi) {
          --m;
          y *= 10.0L;
          break;
        }
        hi = m - 1;
      } else if (y >= high) {
        if (lo >= hi) {
          ++m;
          y /= 10.0L;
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
  c.x += 0.5L;
  if (c.x >= high) {
    c.x /= 10.0L;
    c.scale += 1;
  }
}

// The exact integer part of x, as digits.
void convert_integer(conversion& c) {
  const auto t = static_cast<std::uint64_t>(c.x);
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

int fixed_notation(conversion& c, int F, int fore, char* s, int p) {
  int pending = F;  // powers of ten still to multiply in
  for (;;) {
    if (c.x >= powten[18]) {
      adjust_scale(c, 18);
      convert_integer(c);
      append_zeros(c, c.scale + pending);
      break;
    }
    if (pending == 0) {
      c.x += 0.5L;
      convert_integer(c);
      break;
    }
    if (pending <= 21) {
      c.x *= powten[pending];
      pending = 0;
    } else {
      c.x *= powten[22];
      pending -= 22;
    }
  }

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

int exponent_notation(conversion& c, int F, int fore, int exp, char* s, int p) {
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

int set_image_real(long double v, field fore, field aft, field exp, char* s, int p) {
  platform::init_float();
  const int F = aft > 0 ? aft : 1;
  conversion c;
  c.scale = 0;
  c.ndigits = 0;

  switch (classify(v, c.sign)) {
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

  c.x = c.sign == '-' ? -v : v;
  return exp == 0 ? fixed_notation(c, F, fore, s, p) : exponent_notation(c, F, fore, exp, s, p);
}

void put_real(long double item, field fore, field aft, field exp) {
  char image[real_image_size];
  const int p = set_image_real(item, fore, aft, exp, image, 0);
  put_item({image, static_cast<std::size_t>(p)});
}
