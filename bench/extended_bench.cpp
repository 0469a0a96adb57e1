// Each Extended real operation the run-time uses, on the x87 unit and in the project's own
// integer arithmetic, over the same operands, each held as its implementation holds values: the
// cost of leaving the unit, per operation.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "extended/extended_soft.h"
#include "extended/extended_x87.h"
#include "platform/float_mode.h"

namespace {

constexpr std::size_t sample_size = 1024;  // a power of two, so the index wraps with a mask

// Normal values between 2^-32 and 2^32 of either sign, Single reals and Integers.
struct operands {
  // Element k of a is paired with element k of b, so every implementation meets the same pairs in
  // the same order.
  std::array<extended_real, sample_size> a, b;
  std::array<float, sample_size> single;
  std::array<std::int32_t, sample_size> integer;
};

// Built on the first call, which comes from the initialisers of x87_values and soft_values below.
// The filling is therefore over before main starts and never falls inside a timed loop.
const operands& sample() {
  static const operands o = [] {
    operands s{};
    // A fixed seed gives the same operands in every run. It must not be zero: the shifts and
    // exclusive-ors below would then return zero for ever.
    std::uint64_t x = 0x9E3779B97F4A7C15u;
    const auto next = [&x] {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      return x;
    };
    const auto exponent = [&] {
      // One draw gives the sign in bit 15, another the power of two: a remainder of 0 gives 2^-32,
      // 32 gives 2^0 and 63 gives 2^31. With the significand from 1 to just under 2, magnitudes
      // stay below 2^32.
      return static_cast<std::uint16_t>((next() & 0x8000) | (extended_bias - 32 + next() % 64));
    };
    for (std::size_t i = 0; i < sample_size; ++i) {
      // Setting the integer bit makes the value normal whatever the other 63 bits are, and so
      // never zero: div has no zero divisor in b.
      s.a[i] = {next() | extended_integer_bit, exponent()};
      s.b[i] = {next() | extended_integer_bit, exponent()};
      // These exponents lie well inside Single's range, so the conversion rounds but neither
      // overflows nor underflows.
      s.single[i] = extended_soft::to_single(s.a[i]);
      s.integer[i] = static_cast<std::int32_t>(next());
    }
    return s;
  }();
  return o;
}

// The operands of one implementation, converted before the clock runs.
template <typename value>
struct values {
  std::array<value, sample_size> a, b;
};

// The type value is deduced from the return type of from_fields, so the function passed selects
// how the operands are held.
template <typename value>
values<value> converted(value (*from_fields)(extended_real)) {
  values<value> v;
  for (std::size_t i = 0; i < sample_size; ++i) {
    v.a[i] = from_fields(sample().a[i]);
    v.b[i] = from_fields(sample().b[i]);
  }
  return v;
}

template <typename value, typename Operation>
void binary(benchmark::State& state, const values<value>& v, Operation operation) {
  platform::init_float();
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index without a division in the timed loop: i = 1023 gives 1023, i = 1024
    // gives 0.
    const std::size_t k = i++ & (sample_size - 1);
    // The result is not used otherwise; without this the compiler could drop the operation being
    // timed.
    benchmark::DoNotOptimize(operation(v.a[k], v.b[k]));
  }
}

template <typename value, typename Operation>
void narrowing(benchmark::State& state, const values<value>& v, Operation operation) {
  platform::init_float();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(operation(v.a[i++ & (sample_size - 1)]));
}

// Both implementations read the same floats through sample(), so the cost of that access is common
// to their figures.
template <typename Operation>
void from_single(benchmark::State& state, Operation operation) {
  platform::init_float();
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(operation(sample().single[i++ & (sample_size - 1)]));
}

template <typename Operation>
void from_integer(benchmark::State& state, Operation operation) {
  platform::init_float();
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(operation(sample().integer[i++ & (sample_size - 1)]));
}

const values<long double> x87_values = converted(extended_x87::from_fields);
const values<extended_real> soft_values = converted(extended_soft::from_fields);

// Every operation of one implementation, over its values.
#define EXTENDED_BENCHMARKS(impl, operands)                                               \
  BENCHMARK_CAPTURE(binary, impl##_add, operands,                                         \
                    [](impl::value a, impl::value b) { return impl::add(a, b); });        \
  BENCHMARK_CAPTURE(binary, impl##_sub, operands,                                         \
                    [](impl::value a, impl::value b) { return impl::sub(a, b); });        \
  BENCHMARK_CAPTURE(binary, impl##_mul, operands,                                         \
                    [](impl::value a, impl::value b) { return impl::mul(a, b); });        \
  BENCHMARK_CAPTURE(binary, impl##_div, operands,                                         \
                    [](impl::value a, impl::value b) { return impl::div(a, b); });        \
  BENCHMARK_CAPTURE(binary, impl##_less_equal, operands,                                  \
                    [](impl::value a, impl::value b) { return impl::less_equal(a, b); }); \
  BENCHMARK_CAPTURE(narrowing, impl##_to_single, operands,                                \
                    [](impl::value a) { return impl::to_single(a); });                    \
  BENCHMARK_CAPTURE(from_single, impl##_from_single,                                      \
                    [](float f) { return impl::from_single(f); });                        \
  BENCHMARK_CAPTURE(from_integer, impl##_from_integer,                                    \
                    [](std::int32_t n) { return impl::from_integer(n); })

// The first argument serves both as the qualifier of the calls and as the prefix of the benchmark
// names, as in extended_x87_add.
EXTENDED_BENCHMARKS(extended_x87, x87_values);
EXTENDED_BENCHMARKS(extended_soft, soft_values);

}  // namespace

BENCHMARK_MAIN();
