#include "table/generator.h"

#include <cfloat>
#include <cstdint>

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

// Rounds an Extended real to Single real, and really does: on a 32-bit x87 target g++ 12 keeps
// excess precision in registers even in standard C++, and narrows the subtraction of two Single
// reals in Extended real to a Single real subtraction carried out at full register precision. A
// Single real object in memory holds only a Single real.
float round_to_single(long double v) {
  const volatile float rounded = static_cast<float>(v);
  return rounded;
}

// Rounds an Extended real to Single real; the value must lie within Single real's range.
float to_single(long double v, int line) {
  if (!(v >= -static_cast<long double>(FLT_MAX) && v <= static_cast<long double>(FLT_MAX))) {
    rcheck_10(unit, line);
  }
  return round_to_single(v);
}

// One component's recurrence: s := a * (s mod b) - a * b - 2 * (s / b), plus c when negative.
void advance(std::int32_t& s, std::int32_t a, std::int32_t b, std::int32_t c, int steps_line,
             int wrap_line) {
  if (b == 0) rcheck_03(unit, steps_line);
  const std::int64_t m = ((std::int64_t{s} % b) + b) % b;  // floored: 0 <= m < b
  const std::int64_t p = overflow_checked(std::int64_t{a} * m - std::int64_t{a} * b, steps_line);
  const std::int64_t t = std::int64_t{s} / b;  // truncated toward zero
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
  const long double d = static_cast<long double>(w) - 0.5L;
  if (!(d >= -2147483648.0L && d <= 2147483647.0L)) rcheck_08(unit, fraction);
  // Halves are rounded away from zero, then the integer part is taken.
  const auto n = static_cast<std::int32_t>(d >= 0 ? d + 0.5L : d - 0.5L);
  const float single_n = to_single(static_cast<long double>(n), fraction);
  return round_to_single(static_cast<long double>(w) - single_n);
}

float quotient_sum(generator_state& g) {
  advance(g.randomx, g.ax, g.bx, g.cx, first_steps, first_wrap);
  advance(g.randomy, g.ay, g.by, g.cy, second_steps, second_wrap);
  advance(g.randomz, g.az, g.bz, g.cz, third_steps, third_wrap);

  // Every quotient and sum stays in Extended real but for the three roundings to Single real
  // below; they decide the printed digits.
  const long double x = to_single(g.randomx, sum_conversions);
  const long double y = to_single(g.randomy, sum_conversions);
  const long double z = to_single(g.randomz, sum_conversions);
  const float q1 = to_single(x / g.fx, sum_conversions);
  const float q2 = to_single(y / g.fy + q1, sum_conversions);
  return to_single(z / g.fz + q2, sum_conversions);
}

float wichmann_hill(generator_state& state) {
  return fractional_part(quotient_sum(state));
}
