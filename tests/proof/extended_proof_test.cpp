// The project's own Extended real against the x87 unit, bit for bit: every operation on a table
// of operand classes crossed with itself, then on random 80-bit patterns and on random values
// close to each other, and the conversions from Integer and from and to Single real. The unit is
// the oracle; the quick suite runs samples, the exhaustive label every int32 and every float.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "extended/extended_soft.h"
#include "extended/extended_x87.h"
#include "parallel_check.h"
#include "platform/float_mode.h"

namespace {

// The unit's operations on stored fields: loaded, computed, stored.
namespace x87 {
using extended_x87::fields_of;
using extended_x87::from_fields;
using extended_x87::value;
// Taking the operation as a template argument makes each instance a plain function on stored
// fields, so its address fits the same pointer type as the soft version's.
template <value (*operation)(value, value)>
extended_real binary(extended_real a, extended_real b) {
  return fields_of(operation(from_fields(a), from_fields(b)));
}
template <bool (*operation)(value, value)>
bool comparison(extended_real a, extended_real b) {
  return operation(from_fields(a), from_fields(b));
}
template <value (*operation)(value)>
extended_real unary(extended_real a) {
  return fields_of(operation(from_fields(a)));
}
}  // namespace x87

// An operation by name, in the two implementations.
template <typename signature>
struct operation {
  const char* name;
  // Both pointers share one signature, so the loops below can hand the two implementations
  // identical operands.
  signature *soft, *x87;
};

// compare_all walks this table, so an operation added as a row is run on every class pair and
// every random pair without further change.
const operation<extended_real(extended_real, extended_real)> binary_operations[] = {
    {"add", extended_soft::add, x87::binary<extended_x87::add>},
    {"sub", extended_soft::sub, x87::binary<extended_x87::sub>},
    {"mul", extended_soft::mul, x87::binary<extended_x87::mul>},
    {"div", extended_soft::div, x87::binary<extended_x87::div>},
};

const operation<bool(extended_real, extended_real)> comparisons[] = {
    {"less", extended_soft::less, x87::comparison<extended_x87::less>},
    {"less_equal", extended_soft::less_equal, x87::comparison<extended_x87::less_equal>},
    {"equal", extended_soft::equal, x87::comparison<extended_x87::equal>},
};

const operation<extended_real(extended_real)> unary_operations[] = {
    {"negate", extended_soft::negate, x87::unary<extended_x87::negate>},
    {"abs", extended_soft::abs, x87::unary<extended_x87::abs>},
};

constexpr std::uint64_t top = extended_integer_bit;
constexpr std::uint16_t bias = extended_bias;

// The operand classes, each also taken with the other sign.
struct operand {
  const char* what;
  extended_real v;
};
// Each row gives the significand, then the exponent field with a clear sign. A normal value is
// significand / 2^63 * 2^(field - bias): three is 1.5 * 2^1 and ten is 1.25 * 2^3. The rows around
// one make rounding ties when combined. One's ulp is 2^-63, so adding 2^-64 to one lands halfway
// between neighbours, while below one the spacing halves, so subtracting 2^-65 is the tie there.
const operand classes[] = {
    {"zero", {0, 0}},
    {"smallest denormal", {1, 0}},
    {"largest denormal", {top - 1, 0}},
    {"denormal", {0x0000123456789ABCu, 0}},
    {"smallest pseudo-denormal", {top, 0}},
    {"pseudo-denormal", {top | 0x123456789u, 0}},
    {"largest pseudo-denormal", {~std::uint64_t{0}, 0}},
    {"smallest normal", {top, 1}},
    {"normal near the bottom", {top | 1, 2}},
    {"largest normal", {~std::uint64_t{0}, 0x7FFE}},
    {"half the largest", {top, 0x7FFE}},
    {"unnormal", {0x4000000000000000u, bias}},
    {"unnormal at the bottom", {1, 1}},
    {"pseudo-zero", {0, bias}},
    {"one", {top, bias}},
    {"one and an ulp", {top | 1, bias}},
    {"two less an ulp", {~std::uint64_t{0}, bias}},
    {"half an ulp of one", {top, bias - 64}},
    {"a quarter ulp of one", {top, bias - 65}},
    {"a quarter ulp of one and a bit", {top | 1, bias - 65}},  // a tie but for its last bit
    {"2^-127 and a bit", {top | 1, bias - 127}},
    {"just over half an ulp of one", {top | 1, bias - 64}},
    {"three halves of an ulp of one", {top | (top >> 1), bias - 63}},
    {"one half", {top, bias - 1}},
    {"three", {0xC000000000000000u, bias + 1}},
    {"ten", {0xA000000000000000u, bias + 3}},
    {"10^18", {0xDE0B6B3A76400000u, bias + 59}},
    {"10^22", {0x878678326EAC9000u, bias + 73}},
    {"one third", {0xAAAAAAAAAAAAAAABu, bias - 2}},
    {"2^63", {top, bias + 63}},
    {"2^31", {top, bias + 31}},
    {"largest Single real", {0xFFFFFF0000000000u, bias + 127}},
    {"largest Single real and a half ulp", {0xFFFFFF8000000000u, bias + 127}},
    {"Single real tie, rounding up to even", {0x8000018000000000u, bias}},
    {"Single real tie, rounding down to even", {0x8000008000000000u, bias}},
    {"Single real just past a tie", {0x8000018000000001u, bias}},
    {"smallest Single real", {top, bias - 149}},
    {"half the smallest Single real", {top, bias - 150}},
    {"smallest Single real and a half", {0xC000000000000000u, bias - 149}},
    {"smallest normal Single real less a half ulp", {0xFFFFFF0000000000u, bias - 127}},
    {"2^8000", {top, bias + 8000}},
    {"2^-8000", {top, bias - 8000}},
    {"2^-16382 and a bit", {top | (top >> 1), bias - 8191}},
    {"infinity", {top, 0x7FFF}},
    {"quiet NaN", {0xC000000000000000u, 0x7FFF}},
    {"quiet NaN with payload", {0xC000000000000123u, 0x7FFF}},
    {"quiet NaN, largest payload", {~std::uint64_t{0}, 0x7FFF}},
    {"signalling NaN", {top | 1, 0x7FFF}},
    {"signalling NaN with payload", {top | 0x3000000000000000u, 0x7FFF}},
    {"pseudo-NaN", {0x4000000000000001u, 0x7FFF}},
    {"pseudo-infinity", {0, 0x7FFF}},
};

std::vector<operand> all_classes() {
  std::vector<operand> all;
  for (const operand& o : classes) {
    all.push_back(o);
    // The sign is bit 15 of sign_exponent and the significand is unsigned, so setting that bit is
    // the whole negation, for zeros and NaNs too. The cast is needed because | yields an int,
    // which braces would refuse to narrow.
    all.push_back(
        {o.what, {o.v.significand, static_cast<std::uint16_t>(o.v.sign_exponent | 0x8000)}});
  }
  return all;
}

// Prints sign and exponent, a colon, then the significand: minus one is BFFF:8000000000000000.
// That is 21 characters and a terminator, within the 24.
std::string hex(extended_real v) {
  char s[24];
  std::snprintf(s, sizeof s, "%04X:%016llX", static_cast<unsigned>(v.sign_exponent),
                static_cast<unsigned long long>(v.significand));
  return s;
}

// Compares fields, not values: +0 and -0 differ, a NaN matches only the same sign and payload, and
// two encodings of one value count as different.
bool same(extended_real a, extended_real b) {
  return a.significand == b.significand && a.sign_exponent == b.sign_exponent;
}

// Lets Single results be compared by pattern, since == would call a NaN unequal to itself and the
// two zeros equal.
std::uint32_t bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

// Appends a line for each operation of the two implementations that differs on a and b.
void compare_all(extended_real a, extended_real b, check_tally& tally) {
  // Only the first message is kept, while every mismatch is counted, so one broken operation can't
  // flood the output.
  const auto fail = [&](const std::string& what) {
    if (tally.failures == 0) tally.first_failure = what;
    ++tally.failures;
  };
  for (const auto& op : binary_operations) {
    const extended_real soft = op.soft(a, b), x87 = op.x87(a, b);
    if (!same(soft, x87)) {
      fail(std::string(op.name) + "(" + hex(a) + ", " + hex(b) + "): " + hex(soft) + ", the unit " +
           hex(x87));
    }
  }
  for (const auto& op : comparisons) {
    // Two bools that differ can only be true and false, so the message needs the operands but not
    // both results.
    if (op.soft(a, b) != op.x87(a, b)) {
      fail(std::string(op.name) + "(" + hex(a) + ", " + hex(b) + ") differs from the unit");
    }
  }
}

// The checks that need one operand: the unary table, rounding to Single real and the integer part.
// They stand apart from compare_all so that the class test runs them once per operand, not once
// per pair.
void compare_one(extended_real a, check_tally& tally) {
  const auto fail = [&](const std::string& what) {
    if (tally.failures == 0) tally.first_failure = what;
    ++tally.failures;
  };
  for (const auto& op : unary_operations) {
    if (!same(op.soft(a), op.x87(a))) fail(std::string(op.name) + "(" + hex(a) + ")");
  }
  // The soft version takes the stored fields while the unit needs them loaded first. Both results
  // are reduced to bits before the comparison.
  const std::uint32_t soft = bits(extended_soft::to_single(a)),
                      x87 = bits(extended_x87::to_single(extended_x87::from_fields(a)));
  if (soft != x87) {
    char s[48];
    std::snprintf(s, sizeof s, ": %08X, the unit %08X", static_cast<unsigned>(soft),
                  static_cast<unsigned>(x87));
    fail("to_single(" + hex(a) + ")" + s);
  }
  // The integer part is asked only of magnitudes below 2^63.
  const long double native = extended_x87::from_fields(a);
  // The bound is tested first, and && keeps integer_part from being called when it fails. From
  // 2^63 on, a positive integer part no longer fits a signed 64-bit integer.
  if (extended_x87::less(extended_x87::abs(native), 0x1p63L) &&
      extended_soft::integer_part(a) != extended_x87::integer_part(native)) {
    fail("integer_part(" + hex(a) + ")");
  }
}

TEST(extended_real_proof, every_operation_on_every_pair_of_operand_classes) {
  // Comes before any operation on the unit. Floating-point control state belongs to a thread,
  // which is why the range checks that run on workers make this call themselves.
  platform::init_float();
  const std::vector<operand> all = all_classes();
  check_tally tally;
  for (const operand& a : all) {
    compare_one(a.v, tally);
    // The inner loop covers ordered pairs, so (a, b) and (b, a) are both run. Subtraction,
    // division and the orderings depend on it, and a pair of NaNs may too.
    for (const operand& b : all) compare_all(a.v, b.v, tally);
  }
  EXPECT_EQ(tally.failures, 0u) << tally.first_failure;
}

// A counter-based mix, so that any slice of the sweep can be drawn on its own.
std::uint64_t splitmix64(std::uint64_t x) {
  // Each step can be undone modulo 2^64 (an addition, xors with a shifted copy, products with odd
  // constants), so different counters give different results.
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

// A random 80-bit pattern, drawn so that every class turns up often: any exponent, or one near
// the ends of the range, or near 1; the integer bit mostly set; sometimes few significant bits.
extended_real random_pattern(std::uint64_t r, std::uint64_t s) {
  std::uint64_t significand = s;
  std::uint16_t exponent = static_cast<std::uint16_t>(r & 0x7FFF);
  // Three bits of r choose the exponent's kind. Cases 0 to 3 take one draw in eight each; the
  // other half keep the uniform 15-bit exponent from above.
  switch ((r >> 16) % 8) {
    case 0:
      // Exponent 0 gives zeros, denormals and pseudo-denormals; 0x7FFF gives infinities, NaNs and
      // their pseudo forms.
      exponent = (r >> 19) % 2 == 0 ? 0 : 0x7FFF;
      break;
    case 1:
      // Runs from bias - 70 to bias + 69. Two such operands are often less than 64 binary places
      // apart, so that addition has to align and round instead of returning the larger one.
      exponent = static_cast<std::uint16_t>(bias - 70 + (r >> 19) % 140);
      break;
    case 2:
      exponent = static_cast<std::uint16_t>((r >> 19) % 70);
      break;
    case 3:
      // Runs from 0x7FB9 to 0x7FFE, stopping short of the infinities and NaNs, so that overflow
      // has to come from the operation itself.
      exponent = static_cast<std::uint16_t>(0x7FFF - 70 + (r >> 19) % 70);
      break;
    default:
      break;
  }
  // The integer bit is cleared in one draw of eight, left as drawn in one and set in six. Clear
  // with a nonzero exponent, it gives the unnormal and pseudo forms.
  switch ((r >> 32) % 8) {
    case 0:
      significand &= ~top;
      break;
    case 1:
      break;
    default:
      significand |= top;
      break;
  }
  // In a quarter of the draws the lowest 0 to 63 bits are cleared, which makes exact results and
  // ties far likelier than full random significands would. Clearing 40 bits leaves 24, the width
  // of a Single real. Bit 63 is never cleared here, so the choice made above stands.
  if ((r >> 40) % 4 == 0) significand &= ~((std::uint64_t{1} << ((r >> 42) % 64)) - 1);
  // Bit 63 of r lands on bit 15, the sign.
  return {significand, static_cast<std::uint16_t>(exponent | ((r >> 48) & 0x8000))};
}

// b close to a: the same exponent or one apart, the significand a few units away, either sign,
// where subtraction cancels and addition carries.
extended_real close_to(extended_real a, std::uint64_t r) {
  extended_real b = a;
  // Adds -4 to 4 in unsigned arithmetic: a remainder of 0 becomes 2^64 - 4, which wraps to the
  // same as subtracting 4. A significand near either end wraps as well and gives another valid
  // test pattern.
  b.significand += (r % 9) - 4;
  // This line and the next read the same two bits, so at most one of them applies, each in a
  // quarter of the draws. The increment may carry out of the exponent: 0x7FFF becomes 0x8000, a
  // negative operand with exponent 0.
  if ((r >> 8) % 4 == 0) b.sign_exponent = static_cast<std::uint16_t>(b.sign_exponent + 1);
  if ((r >> 8) % 4 == 1) b.significand |= top;
  // Flipping the sign in half the draws makes both add and sub meet near-cancellation, whichever
  // sign a has.
  if ((r >> 10) % 2 == 0) b.sign_exponent ^= 0x8000;
  return b;
}

// A Single real of any 32-bit pattern, widened by the unit: the generator's every operand, with
// the low 40 bits of its significand zero, which the division takes apart.
extended_real widened_single(std::uint64_t r) {
  const float f = std::bit_cast<float>(static_cast<std::uint32_t>(r));
  return extended_x87::fields_of(extended_x87::from_single(f));
}

// Pairs of three kinds in turn: two random patterns, a pattern and one close to it, two Single
// reals.
check_tally check_random_pairs(std::uint64_t first, std::uint64_t end) {
  // Runs on a worker thread, so the float mode is set here for each slice.
  platform::init_float();
  check_tally tally;
  for (std::uint64_t i = first; i < end; ++i) {
    // Case i owns the counters 4i to 4i + 3. No two cases share a draw, and a case is the same
    // however the range is sliced.
    const std::uint64_t r = splitmix64(4 * i), s = splitmix64(4 * i + 1);
    // The remainder of i by 3 picks the kind. For Single reals r makes a and s makes b; in the
    // other kinds r and s together make a, and b comes from the later counters.
    const extended_real a = i % 3 == 2 ? widened_single(r) : random_pattern(r, s);
    const extended_real b = i % 3 == 0
                                ? random_pattern(splitmix64(4 * i + 2), splitmix64(4 * i + 3))
                            : i % 3 == 1 ? close_to(a, splitmix64(4 * i + 2))
                                         : widened_single(s);
    compare_one(a, tally);
    compare_all(a, b, tally);
  }
  return tally;
}

constexpr std::uint64_t slice = 1 << 16;

TEST(extended_real_proof, every_operation_on_a_sample_of_random_patterns) {
  // 400000 cases make seven slices, the last one of 6784 cases.
  const check_tally t = check_in_parallel(0, 400000, slice, check_random_pairs);
  EXPECT_EQ(t.failures, 0u) << t.first_failure;
}

TEST(extended_real_exhaustive, every_operation_on_many_random_patterns) {
  // 2^29 cases in 8192 slices, close to 179 million pairs of each kind.
  const check_tally t = check_in_parallel(0, std::uint64_t{1} << 29, slice, check_random_pairs);
  EXPECT_EQ(t.failures, 0u) << t.first_failure;
}

// Integers and floats, case i being the 32-bit pattern i * stride.
check_tally check_conversions(std::uint64_t first, std::uint64_t end, std::uint64_t stride) {
  platform::init_float();
  check_tally tally;
  for (std::uint64_t i = first; i < end; ++i) {
    // The product is cut to 32 bits, so the patterns are distinct only while i * stride stays
    // below 2^32.
    const auto pattern = static_cast<std::uint32_t>(i * stride);
    // The same 32 bits are read as an integer and as a float, so one sweep covers both
    // conversions.
    const auto n = static_cast<std::int32_t>(pattern);
    const float f = std::bit_cast<float>(pattern);
    const bool integer_same = same(extended_soft::from_integer(n),
                                   extended_x87::fields_of(extended_x87::from_integer(n)));
    const long double widened = extended_x87::from_single(f);
    const extended_real widened_fields = extended_x87::fields_of(widened);
    // The soft to_single gets the unit's widened fields, not the soft ones, so narrowing is judged
    // on the same input in both implementations.
    const bool single_same =
        same(extended_soft::from_single(f), widened_fields) &&
        bits(extended_soft::to_single(widened_fields)) == bits(extended_x87::to_single(widened));
    // A pattern that fails both ways counts once and is reported as an integer.
    if (!integer_same || !single_same) {
      if (tally.failures == 0) {
        char s[64];
        std::snprintf(s, sizeof s, "pattern %08X as %s", static_cast<unsigned>(pattern),
                      integer_same ? "a float" : "an integer");
        tally.first_failure = s;
      }
      ++tally.failures;
    }
  }
  return tally;
}

TEST(extended_real_proof, conversions_of_the_integer_and_float_classes) {
  platform::init_float();
  // INT32_MIN is here because its magnitude doesn't fit an int32, and 2^24 + 1 because it is the
  // first positive integer a Single real can't hold, though an Extended real can.
  const std::int32_t integers[] = {0,
                                   1,
                                   -1,
                                   2,
                                   -2,
                                   INT32_MAX,
                                   INT32_MIN,
                                   INT32_MIN + 1,
                                   1 << 30,
                                   -(1 << 30),
                                   (1 << 24) + 1,
                                   30269,
                                   -338,
                                   0x7FFFFFFE,
                                   65535};
  for (const std::int32_t n : integers) {
    EXPECT_TRUE(same(extended_soft::from_integer(n),
                     extended_x87::fields_of(extended_x87::from_integer(n))))
        << n;
  }
  // Given as patterns so that signalling NaNs such as 0x7F800001 stay exact: zeros, denormals, the
  // largest finite values, infinities, both sorts of NaN and ordinary values, among them
  // 0x46EC7A00, which is 30269.
  const std::uint32_t floats[] = {0x00000000, 0x80000000, 0x00000001, 0x807FFFFF, 0x00800000,
                                  0x7F7FFFFF, 0xFF7FFFFF, 0x7F800000, 0xFF800000, 0x7FC00000,
                                  0xFFC00001, 0x7F800001, 0xFFBFFFFF, 0x3F800000, 0x3F2B417A,
                                  0x46EC7A00, 0x46ECC600, 0x46ECE600, 0x3EFFFFFF, 0x1F3FFFFF};
  for (const std::uint32_t f : floats) {
    // f + 1 is computed in 32 bits, so 0xFFFFFFFF can't be listed: its end would wrap to 0 and the
    // empty range would pass unchecked.
    const check_tally t = check_conversions(f, f + 1, 1);
    EXPECT_EQ(t.failures, 0u) << t.first_failure;
  }
  // 2^32 / 4099 rounds down to 1047808 cases, so the last product stays below 2^32. The odd stride
  // varies the low bits from case to case.
  const check_tally sample = check_in_parallel(
      0, (std::uint64_t{1} << 32) / 4099, slice,
      [](std::uint64_t b, std::uint64_t e) { return check_conversions(b, e, 4099); });
  EXPECT_EQ(sample.failures, 0u) << sample.first_failure;
}

TEST(extended_real_exhaustive, conversions_of_every_integer_and_every_float) {
  // Stride 1 makes the case number the pattern itself; 2^32 cases in slices of 2^20 are 4096
  // slices.
  const check_tally t = check_in_parallel(
      0, std::uint64_t{1} << 32, std::uint64_t{1} << 20,
      [](std::uint64_t b, std::uint64_t e) { return check_conversions(b, e, 1); });
  EXPECT_EQ(t.failures, 0u) << t.first_failure;
}

}  // namespace
