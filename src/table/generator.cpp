#include "table/generator.h"

#include <cstdint>

#include "extended/extended_real.h"
#include "runtime/checks.h"

namespace {

constexpr const char* unit = "aleatab_k09";

// The check labels: the line numbers that locate each check in a report.
constexpr int first_steps = 44, first_wrap = 45;
constexpr int second_steps = 46, second_wrap = 47;
constexpr int third_steps = 48, third_wrap = 49;
constexpr int sum_conversions = 50;
constexpr int fraction = 51;

std::int64_t overflow_checked(std::int64_t v, int line) {
  if (v < INT32_MIN || v > INT32_MAX) rcheck_08(unit, line);
  return v;
}

using extended::value;

// The largest Single real, as an Extended real: (2^24 - 1) * 2^104.
constexpr value single_max = extended::from_fields({0xFFFFFF0000000000u, extended_bias + 127});
constexpr value half = extended::from_fields(extended_half);

// Rounds an Extended real to Single real; the value must lie within Single real's range, from
// minus to plus its largest value, which its magnitude tells in one comparison (a NaN fails it).
float to_single(value v, int line) {
  if (!extended::less_equal(extended::abs(v), single_max)) rcheck_10(unit, line);
  return extended::to_single(v);
}

// A Single real widens exactly to Extended real.
value widened(float v) {
  return extended::from_single(v);
}

// One component's recurrence: s := a * (s mod b) - a * b - 2 * (s / b), plus c when negative.
void advance(std::int32_t& s, std::int32_t a, std::int32_t b, std::int32_t c, int steps_line,
             int wrap_line) {
  if (b == 0) rcheck_03(unit, steps_line);
  // m = s mod b, floored (the sign of b), and t = s / b, truncated toward zero. Divided in 32 bits,
  // one instruction for both, as a 64-bit division is a library call on 32-bit processors; but by
  // -1, whose quotient of -2^31 does not fit in 32 bits. |m| < |b| fits 32 bits too, so a * m is
  // one widening multiplication, and r + b, of opposite signs, cannot overflow.
  std::int32_t m = 0;
  std::int64_t t = -std::int64_t{s};
  if (b != -1) {
    const std::int32_t r = s % b;
    t = s / b;
    m = r != 0 && (r < 0) != (b < 0) ? r + b : r;
  }
  const std::int64_t p = overflow_checked(std::int64_t{a} * m - std::int64_t{a} * b, steps_line);
  const std::int64_t twice_t = overflow_checked(2 * t, steps_line);
  s = static_cast<std::int32_t>(overflow_checked(p - twice_t, steps_line));
  if (s < 0) s = static_cast<std::int32_t>(overflow_checked(std::int64_t{s} + c, wrap_line));
}

}  // namespace

generator_state initial_generator_state() {
  return {10001, 20001, 30001,    171, 177, 30269, 30269.0f, 172,
          176,   30307, 30307.0f, 170, 178, 30323, 30323.0f};
}

float fractional_part(float w) {
  constexpr value integer_low =
      extended::from_fields({extended_integer_bit, 0x8000 | (extended_bias + 31)});
  constexpr value integer_high = extended::from_fields(exact_integer(INT32_MAX));
  constexpr value zero = extended::from_fields({0, 0});
  const value wide = widened(w);
  const value d = extended::sub(wide, half);
  if (!(extended::less_equal(integer_low, d) && extended::less_equal(d, integer_high))) {
    rcheck_08(unit, fraction);
  }
  // Halves are rounded away from zero, then the integer part is taken. For 0 < w < 0.5 that
  // integer part is 0, as the exact d - 0.5 = w - 1 lies in (-1, -0.5); but rounded to 64 bits,
  // w - 0.5 and then d - 0.5 reach -1 when w is below about 2^-64.4, so w is its own result
  // there. Everywhere else the rounded steps give the exact integer part.
  std::int64_t n = 0;
  if (extended::less_equal(zero, d)) {
    n = extended::integer_part(extended::add(d, half));
  } else if (!extended::less(zero, wide)) {
    n = extended::integer_part(extended::sub(d, half));
  }
  const float single_n = to_single(extended::from_integer(static_cast<std::int32_t>(n)), fraction);
  return extended::to_single(extended::sub(wide, widened(single_n)));
}

float quotient_sum(generator_state& g) {
  advance(g.randomx, g.ax, g.bx, g.cx, first_steps, first_wrap);
  advance(g.randomy, g.ay, g.by, g.cy, second_steps, second_wrap);
  advance(g.randomz, g.az, g.bz, g.cz, third_steps, third_wrap);

  // Every quotient and sum stays in Extended real but for the three roundings to Single real
  // below; they decide the printed digits.
  const value x = widened(to_single(extended::from_integer(g.randomx), sum_conversions));
  const value y = widened(to_single(extended::from_integer(g.randomy), sum_conversions));
  const value z = widened(to_single(extended::from_integer(g.randomz), sum_conversions));
  const float q1 = to_single(extended::div(x, widened(g.fx)), sum_conversions);
  const float q2 =
      to_single(extended::add(extended::div(y, widened(g.fy)), widened(q1)), sum_conversions);
  return to_single(extended::add(extended::div(z, widened(g.fz)), widened(q2)), sum_conversions);
}

float wichmann_hill(generator_state& state) {
  return fractional_part(quotient_sum(state));
}
