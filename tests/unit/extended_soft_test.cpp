// The integer arithmetic's rounding at its edges and its comparisons of every class of encoding,
// with results worked out from the rules, so that every processor checks them, not only those
// whose x87 the proof compares against.
#include "extended/extended_soft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>

namespace {

using extended_soft::add;
using extended_soft::equal;
using extended_soft::less;
using extended_soft::less_equal;
using extended_soft::div;
using extended_soft::from_single;
using extended_soft::integer_part;
using extended_soft::mul;
using extended_soft::sub;
using extended_soft::to_single;
namespace normal_arithmetic = extended_soft::normal_arithmetic;

constexpr std::uint64_t top = extended_integer_bit;
constexpr extended_real one = {top, 0x3FFF};
constexpr extended_real half = {top, 0x3FFE};
constexpr extended_real two = {top, 0x4000};

// 2^k.
constexpr extended_real power_of_two(int k) {
  return {top, static_cast<std::uint16_t>(extended_bias + k)};
}

TEST(ExtendedSoft, RoundsTiesToEvenAtBothPrecisionsAndBelowTheNormalRange) {
  const struct {
    const char* what;
    extended_real result, expected;
  } cases[] = {
      // Half the last place of 1 (2^-63): the even neighbour either way.
      {"1 + 2^-64", add(one, power_of_two(-64)), one},
      {"(1 + 2^-63) + 2^-64", add({top | 1, 0x3FFF}, power_of_two(-64)), {top | 2, 0x3FFF}},
      {"1 - 2^-65", sub(one, power_of_two(-65)), one},
      // Under the normal range (2^-16382) the last place is 2^-16445: a tie there, and one
      // whose rounding carries up to the smallest normal.
      {"2^-16382 / 2", mul(power_of_two(-16382), half), {top >> 1, 0}},
      {"(2^64 - 3) 2^-16445 / 2", mul({~std::uint64_t{2}, 1}, half), {top - 2, 0}},
      {"(2^64 - 1) 2^-16445 / 2", mul({~std::uint64_t{0}, 1}, half), {top, 1}},
      {"largest * 2", mul({~std::uint64_t{0}, 0x7FFE}, two), {top, 0x7FFF}},
      // A half that a bit beyond both words takes below the tie: 1 - 2^-65 alone rounds to 1,
      // its even neighbour, and the bit shifted out of the second word has to be kept.
      {"1 - (2^-65 + 2^-128)",
       sub(one, {top | 1, extended_bias - 65}),
       {~std::uint64_t{0}, 0x3FFE}},
      {"1 + (2^-64 + 2^-127)", add(one, {top | 1, extended_bias - 64}), {top | 1, 0x3FFF}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.significand, c.expected.significand) << c.what;
    EXPECT_EQ(c.result.sign_exponent, c.expected.sign_exponent) << c.what;
  }

  const struct {
    const char* what;
    extended_real v;
    std::uint32_t expected;
  } singles[] = {
      {"1 + 2^-24", {top | (std::uint64_t{1} << 39), 0x3FFF}, 0x3F800000u},
      {"1 + 3 2^-24", {top | (std::uint64_t{3} << 39), 0x3FFF}, 0x3F800002u},
      {"-(1 + 3 2^-24)", {top | (std::uint64_t{3} << 39), 0xBFFF}, 0xBF800002u},
      // The tie of 1 + 2^-24 with a last bit set in the lowest place of the significand, which
      // takes it above the tie.
      {"1 + 2^-24 + 2^-63", {top | (std::uint64_t{1} << 39) | 1, 0x3FFF}, 0x3F800001u},
      // Half the smallest subnormal with a bit that the denormalising shift moves into the
      // second word: above the tie, so up to 2^-149.
      {"2^-150 (1 + 2^-63)", {top | 1, extended_bias - 150}, 0x00000001u},
      // Single subnormals: 2^-127, ties at half of 2^-149 and at 1.5 times it, and the tie
      // below 2^-126 that carries up to the smallest normal.
      {"2^-127", power_of_two(-127), 0x00400000u},
      {"2^-150", power_of_two(-150), 0x00000000u},
      {"3 2^-150", {0xC000000000000000u, extended_bias - 149}, 0x00000002u},
      {"2^-126 - 2^-150", {0xFFFFFF0000000000u, extended_bias - 127}, 0x00800000u},
      // The largest Single real, and the tie above it that rounds to infinity.
      {"(2^25 - 1) 2^103 - a little", {0xFFFFFF7FFFFFFFFFu, extended_bias + 127}, 0x7F7FFFFFu},
      {"(2^25 - 1) 2^103", {0xFFFFFF8000000000u, extended_bias + 127}, 0x7F800000u},
      {"2^128", power_of_two(128), 0x7F800000u},
      {"-2^1000", {top, 0x8000 | (extended_bias + 1000)}, 0xFF800000u},
  };
  for (const auto& c : singles) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(to_single(c.v)), c.expected) << c.what;
  }
}

// The comparisons order every encoding the unit orders: zeros equal whatever their signs,
// denormals below the smallest normal and a pseudo-denormal equal to it, the infinities beyond
// every finite value; a NaN or an encoding the unit refuses (an unnormal, a pseudo-infinity, a
// pseudo-zero) makes each comparison false.
TEST(ExtendedSoft, ComparesEveryClassOfEncoding) {
  constexpr std::uint16_t minus = 0x8000;
  constexpr extended_real zero = {0, 0}, minus_zero = {0, minus};
  constexpr extended_real smallest_denormal = {1, 0}, largest_denormal = {top - 1, 0};
  constexpr extended_real pseudo_denormal = {top, 0}, smallest_normal = {top, 1};
  constexpr extended_real largest = {~std::uint64_t{0}, 0x7FFE};
  constexpr extended_real infinity = {top, 0x7FFF}, minus_infinity = {top, minus | 0x7FFF};
  constexpr extended_real quiet_nan = {top | (top >> 1), 0x7FFF};
  constexpr extended_real unnormal = {top >> 1, 0x3FFF}, pseudo_infinity = {0, 0x7FFF};
  constexpr extended_real pseudo_zero = {0, 0x3FFF};
  const auto negated = [](extended_real v) {
    return extended_real{v.significand, static_cast<std::uint16_t>(v.sign_exponent ^ minus)};
  };
  const struct {
    const char* what;
    extended_real a, b;
    bool less, less_equal, equal;
  } cases[] = {
      {"+0, -0", zero, minus_zero, false, true, true},
      {"-0, +0", minus_zero, zero, false, true, true},
      {"+0, smallest denormal", zero, smallest_denormal, true, true, false},
      {"smallest denormal, +0", smallest_denormal, zero, false, false, false},
      {"-smallest denormal, -0", negated(smallest_denormal), minus_zero, true, true, false},
      {"largest denormal, smallest normal", largest_denormal, smallest_normal, true, true, false},
      {"pseudo-denormal, smallest normal", pseudo_denormal, smallest_normal, false, true, true},
      {"smallest normal, pseudo-denormal", smallest_normal, pseudo_denormal, false, true, true},
      {"-1, 1", negated(one), one, true, true, false},
      {"1, -1", one, negated(one), false, false, false},
      {"-2, -1", negated(two), negated(one), true, true, false},
      {"-1, -2", negated(one), negated(two), false, false, false},
      {"1, 2", one, two, true, true, false},
      {"largest, infinity", largest, infinity, true, true, false},
      {"infinity, largest", infinity, largest, false, false, false},
      {"-infinity, -largest", minus_infinity, negated(largest), true, true, false},
      {"infinity, infinity", infinity, infinity, false, true, true},
      {"-infinity, infinity", minus_infinity, infinity, true, true, false},
      {"NaN, 1", quiet_nan, one, false, false, false},
      {"1, NaN", one, quiet_nan, false, false, false},
      {"NaN, NaN", quiet_nan, quiet_nan, false, false, false},
      {"unnormal, 1", unnormal, one, false, false, false},
      {"2, unnormal", two, unnormal, false, false, false},
      {"pseudo-infinity, 1", pseudo_infinity, one, false, false, false},
      {"pseudo-zero, zero", pseudo_zero, zero, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(less(c.a, c.b), c.less) << c.what;
    EXPECT_EQ(less_equal(c.a, c.b), c.less_equal) << c.what;
    EXPECT_EQ(equal(c.a, c.b), c.equal) << c.what;
  }
}

// The rounding routine at every position its discarded bits can take. The value is the 128 bits
// significand:extra times 2^(exponent - bias - 127); below the normal range it is shifted right
// first, as far as 130 places, so that the discarded bits lie in the second word, straddle the
// two, or have left both. Each case has one bit set at each place below the top, or the half
// bit of its rounding and one bit at each place under it, with the last kept bit clear and set.
// The expectation is the rule, bit by bit.
struct bits128 {
  std::uint64_t high, low;
  bool bit(int i) const {
    if (i < 0 || i > 127) return false;
    return ((i >= 64 ? high >> (i - 64) : low >> i) & 1) != 0;
  }
  void set(int i) {
    if (i < 0 || i > 127) return;
    (i >= 64 ? high : low) |= std::uint64_t{1} << (i % 64);
  }
};

// The rule: `precision` bits kept at the exponent max(exponent, 1), the rest discarded, to
// nearest with ties to even; a carry out of the top raises the exponent.
struct rounded_fields {
  std::uint64_t kept;
  int exponent;  // 0 for a result under the normal range
};

rounded_fields round_by_rule(int precision, int exponent, bits128 v) {
  const int target = exponent < 1 ? 1 : exponent;
  const int discarded = 128 - precision + (target - exponent);
  std::uint64_t kept = 0;
  for (int i = precision - 1; i >= 0; --i) kept = (kept << 1) | (v.bit(discarded + i) ? 1 : 0);
  const bool at_half = v.bit(discarded - 1);
  bool below_half = false;
  for (int i = 0; i < discarded - 1 && i < 128; ++i) below_half = below_half || v.bit(i);
  if (at_half && (below_half || (kept & 1) != 0)) ++kept;
  const std::uint64_t top_bit = std::uint64_t{1} << (precision - 1);
  int out_exponent = target;
  if (precision < 64 && kept == (top_bit << 1)) {
    kept = top_bit;
    ++out_exponent;
  } else if (precision == 64 && kept == 0 && at_half) {  // the 64 bits carried out
    kept = top_bit;
    ++out_exponent;
  }
  if ((kept & top_bit) == 0) out_exponent = 0;
  return {kept, out_exponent};
}

std::string position(int exponent, int first, int second) {
  return "exponent " + std::to_string(exponent) + ", bits " + std::to_string(first) + " and " +
         std::to_string(second);
}

// Whether round_pack gives what the rule gives; the first case that does not goes to `first`.
struct tally {
  int failures = 0;
  std::string first;
};

template <int precision>
void check_round_pack(int exponent, bits128 v, const std::string& what, tally& t) {
  const rounded_fields e = round_by_rule(precision, exponent, v);
  const auto packed = normal_arithmetic::round_pack<precision>(false, exponent, v.high, v.low);
  bool same;
  if constexpr (precision == 64) {
    same = packed.significand == e.kept && packed.sign_exponent == e.exponent;
  } else {
    same = packed == ((static_cast<std::uint32_t>(e.exponent) << 23) |
                      (static_cast<std::uint32_t>(e.kept) & 0x7FFFFF));
  }
  if (!same && t.failures++ == 0) t.first = what;
}

template <int precision>
tally round_pack_at_every_position() {
  tally t;
  for (int exponent = 2; exponent >= -131; --exponent) {
    const int target = exponent < 1 ? 1 : exponent;
    const int half_place = 128 - precision + (target - exponent) - 1;
    for (bool odd : {false, true}) {
      bits128 base = {extended_integer_bit, 0};
      if (odd) base.set(half_place + 1);
      for (int i = 0; i < 127; ++i) {
        bits128 one_bit = base;
        one_bit.set(i);
        check_round_pack<precision>(exponent, one_bit, position(exponent, i, i), t);
        if (i < half_place) {
          bits128 above_half = base;
          above_half.set(half_place);
          above_half.set(i);
          check_round_pack<precision>(exponent, above_half, position(exponent, half_place, i), t);
        }
      }
      // All ones under the half: the largest value still below it.
      bits128 just_below = base;
      for (int i = 0; i < half_place && i < 127; ++i) just_below.set(i);
      check_round_pack<precision>(exponent, just_below, position(exponent, half_place - 1, 0), t);
    }
  }
  return t;
}

TEST(ExtendedSoft, RoundPackAtEveryPositionOfTheDiscardedBits) {
  const tally extended = round_pack_at_every_position<64>();
  EXPECT_EQ(extended.failures, 0) << "to 64 bits, first " << extended.first;
  const tally single = round_pack_at_every_position<24>();
  EXPECT_EQ(single.failures, 0) << "to 24 bits, first " << single.first;
}

// a + b or a - b for positive normal a and b, the exact sum in 256 bits at b's exponent, then
// rounded to 64 bits by the rule; a's exponent at most 190 above b's.
extended_real sum_by_rule(extended_real a, extended_real b, bool subtract) {
  using words = std::array<std::uint64_t, 4>;  // least significant first
  const int shift = static_cast<int>(biased_exponent(a)) - static_cast<int>(biased_exponent(b));
  words x{}, y{b.significand, 0, 0, 0}, z{};
  x[shift / 64] = a.significand << (shift % 64);
  if (shift % 64 != 0) x[shift / 64 + 1] = a.significand >> (64 - shift % 64);
  bool sign = false;
  if (subtract && std::lexicographical_compare(x.rbegin(), x.rend(), y.rbegin(), y.rend())) {
    std::swap(x, y);
    sign = true;
  }
  std::uint64_t carry = 0;
  for (int k = 0; k < 4; ++k) {
    if (subtract) {
      const std::uint64_t d = x[k] - y[k] - carry;
      carry = (x[k] < y[k] || (x[k] == y[k] && carry != 0)) ? 1 : 0;
      z[k] = d;
    } else {
      const std::uint64_t t = x[k] + y[k];
      const std::uint64_t c = (t < x[k] ? 1 : 0) + (t + carry < t ? 1 : 0);
      z[k] = t + carry;
      carry = c;
    }
  }
  const auto bit = [&](int i) { return i >= 0 && ((z[i / 64] >> (i % 64)) & 1) != 0; };
  int top_place = 255;
  while (top_place >= 0 && !bit(top_place)) --top_place;
  if (top_place < 0) return {0, 0};
  std::uint64_t kept = 0;
  for (int i = top_place; i > top_place - 64; --i) kept = (kept << 1) | (bit(i) ? 1 : 0);
  const int discarded = top_place - 63;
  bool below_half = false;
  for (int i = 0; i < discarded - 1; ++i) below_half = below_half || bit(i);
  int exponent = static_cast<int>(biased_exponent(b)) + discarded;
  if (bit(discarded - 1) && (below_half || (kept & 1) != 0)) {
    if (++kept == 0) {
      kept = top;
      ++exponent;
    }
  }
  return {kept, static_cast<std::uint16_t>((sign ? 0x8000 : 0) | exponent)};
}

// The sum and the difference of 1 (or of 1 + 2^-63, which is odd) and 2^-k (1 + 2^-j), or 2^-k
// times the largest significand, for every k up to 130 and every j: the smaller operand's bits
// land at every place of the two words and beyond them, and a difference's normalising shift
// brings bits of the second word into the first at every distance.
TEST(ExtendedSoft, SumsAndDifferencesAtEveryAlignment) {
  int failures = 0;
  std::string first;
  for (const extended_real a : {one, extended_real{top | 1, 0x3FFF}}) {
    for (int k = 0; k <= 130; ++k) {
      for (int j = 1; j <= 64; ++j) {
        const std::uint64_t significand = j == 64 ? ~std::uint64_t{0} : top | (top >> j);
        const extended_real b = {significand, static_cast<std::uint16_t>(extended_bias - k)};
        const struct {
          const char* op;
          extended_real result, expected;
        } results[] = {
            {"+", add(a, b), sum_by_rule(a, b, false)},
            {"-", sub(a, b), sum_by_rule(a, b, true)},
        };
        for (const auto& r : results) {
          if (r.result.significand == r.expected.significand &&
              r.result.sign_exponent == r.expected.sign_exponent) {
            continue;
          }
          if (failures++ == 0) {
            first = std::string(r.op) + " 2^-" + std::to_string(k) + " pattern " +
                    std::to_string(j) + (a.significand & 1 ? " from the odd one" : "");
          }
        }
      }
    }
  }
  EXPECT_EQ(failures, 0) << "first " << first;
}

// n / d for integers below 2^32, rounded to 64 bits by the rule: its binary digits from the
// leading one, 64 kept, the next the half, the remainder the rest.
extended_real quotient_by_rule(std::uint64_t n, std::uint64_t d) {
  std::uint64_t q = n / d, r = n % d, kept = 0;
  int digits = 0, exponent = 0;  // the leading digit's weight, 2^exponent
  if (q != 0) {
    exponent = 63 - std::countl_zero(q);
    for (int i = exponent; i >= 0; --i, ++digits) kept = (kept << 1) | ((q >> i) & 1);
  }
  bool at_half = false;
  for (int place = -1; digits < 65; --place) {
    r <<= 1;
    const bool digit = r >= d;
    if (digit) r -= d;
    if (digits == 0 && !digit) continue;
    if (digits == 0) exponent = place;
    if (digits < 64) {
      kept = (kept << 1) | (digit ? 1 : 0);
    } else {
      at_half = digit;
    }
    ++digits;
  }
  if (at_half && (r != 0 || (kept & 1) != 0)) {
    ++kept;
    if (kept == 0) {
      kept = top;
      ++exponent;
    }
  }
  return {kept, static_cast<std::uint16_t>(extended_bias + exponent)};
}

// The fast paths against the values just outside their gates, which the general routine has to
// take: a Single real's exponent one below and one above its normal range, a quotient's operand
// one bit wider than a Single real's 24, an integer part at 2^63, a Single real subnormal or
// infinite.
TEST(ExtendedSoft, FastPathsAtTheEdgesOfTheirGates) {
  const struct {
    const char* what;
    extended_real v;
    std::uint32_t expected;
  } singles[] = {
      // Just above 2^-126 and just below it: normal, then subnormal with one bit less.
      {"2^-126 (1 + 2^-23)", {top | (std::uint64_t{1} << 40), extended_bias - 126}, 0x00800001u},
      {"2^-127 (1 + 2^-23)", {top | (std::uint64_t{1} << 40), extended_bias - 127}, 0x00400000u},
      {"2^-127 (1 + 3 2^-23)", {top | (std::uint64_t{3} << 40), extended_bias - 127}, 0x00400002u},
      // The top of the range: the largest Single real, then one binade above it.
      {"(2 - 2^-23) 2^127", {0xFFFFFF0000000000u, extended_bias + 127}, 0x7F7FFFFFu},
      {"2^128 (1 + 2^-23)", {top | (std::uint64_t{1} << 40), extended_bias + 128}, 0x7F800000u},
      {"-2^128", {top, 0x8000 | (extended_bias + 128)}, 0xFF800000u},
  };
  for (const auto& c : singles) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(to_single(c.v)), c.expected) << c.what;
  }

  // Quotients of small integers, the expectation worked out digit by digit. The fast path
  // takes two Single reals, whose significands end 24 bits down; an operand of 25 significant
  // bits has its last bit one place below that and has to take the long division.
  const std::uint64_t w23 = 0x5A827B, w24 = 0xB504F3, w25 = 0x1B504F3;
  const struct {
    const char* what;
    std::uint64_t dividend, divisor;
  } quotients[] = {
      {"24 bits by 24 bits", w24, 3},   {"24 bits by 24 bits, the other way", 3, w24},
      {"25-bit dividend", w25, 3},      {"25-bit dividend, exact", 3 * w23, 3},
      {"25-bit divisor", 1, w25},       {"25 bits by 25 bits", w25, w25 - 2},
      {"25 bits by 24 bits", w25, w24}, {"49-bit dividend, exact", w24 * w25, w24},
  };
  for (const auto& c : quotients) {
    const extended_real q = div(exact_integer(c.dividend), exact_integer(c.divisor));
    const extended_real expected = quotient_by_rule(c.dividend, c.divisor);
    EXPECT_EQ(q.significand, expected.significand) << c.what;
    EXPECT_EQ(q.sign_exponent, expected.sign_exponent) << c.what;
  }

  constexpr std::int64_t indefinite = INT64_MIN;
  const struct {
    const char* what;
    extended_real v;
    std::int64_t expected;
  } integers[] = {
      {"2^63 - 1", {~std::uint64_t{0}, extended_bias + 62}, INT64_MAX},
      {"-(2^63 - 1)", {~std::uint64_t{0}, 0x8000 | (extended_bias + 62)}, -INT64_MAX},
      {"2^63", {top, extended_bias + 63}, indefinite},
      {"1.5 2^63", {top | (top >> 1), extended_bias + 63}, indefinite},
      {"-1.5 2^63", {top | (top >> 1), 0x8000 | (extended_bias + 63)}, indefinite},
      {"1", one, 1},
      {"1 - 2^-64", {~std::uint64_t{0}, extended_bias - 1}, 0},
      {"-(1 - 2^-64)", {~std::uint64_t{0}, 0x8000 | (extended_bias - 1)}, 0},
  };
  for (const auto& c : integers) EXPECT_EQ(integer_part(c.v), c.expected) << c.what;

  const struct {
    const char* what;
    std::uint32_t bits;
    extended_real expected;
  } widened[] = {
      {"smallest normal", 0x00800000u, {top, extended_bias - 126}},
      {"largest subnormal", 0x007FFFFFu, {0xFFFFFE0000000000u, extended_bias - 127}},
      {"smallest subnormal", 0x00000001u, {top, extended_bias - 149}},
      {"largest finite", 0x7F7FFFFFu, {0xFFFFFF0000000000u, extended_bias + 127}},
      {"infinity", 0x7F800000u, {top, 0x7FFF}},
  };
  for (const auto& c : widened) {
    const extended_real v = from_single(std::bit_cast<float>(c.bits));
    EXPECT_EQ(v.significand, c.expected.significand) << c.what;
    EXPECT_EQ(v.sign_exponent, c.expected.sign_exponent) << c.what;
  }
}

}  // namespace
