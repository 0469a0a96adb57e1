// Each Extended real operation the run-time uses, on the x87 unit and in the project's own
// integer arithmetic, over the same operands: the cost of leaving the unit, per operation.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/extended_soft.h"
#include "runtime/extended_x87.h"
#include "runtime/platform.h"

namespace {

constexpr std::size_t sample_size = 1024;  // a power of two, so the index wraps with a mask

// Normal values between 2^-32 and 2^32 of either sign, and Single reals of the same range.
struct operands {
  std::array<extended_real, sample_size> a, b;
  std::array<float, sample_size> single;
  std::array<std::int32_t, sample_size> integer;
};

const operands& sample() {
  static const operands o = [] {
    operands s{};
    std::uint64_t x = 0x9E3779B97F4A7C15u;
    const auto next = [&x] {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      return x;
    };
    for (std::size_t i = 0; i < sample_size; ++i) {
      const auto exponent = [&] {
        return static_cast<std::uint16_t>((next() & 0x8000) | (extended_bias - 32 + next() % 64));
      };
      s.a[i] = {next() | extended_integer_bit, exponent()};
      s.b[i] = {next() | extended_integer_bit, exponent()};
      s.single[i] = extended_soft::to_single(s.a[i]);
      s.integer[i] = static_cast<std::int32_t>(next());
    }
    return s;
  }();
  return o;
}

template <typename Operation>
void binary(benchmark::State& state, Operation operation) {
  platform::init_float();
  const operands& o = sample();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ & (sample_size - 1);
    benchmark::DoNotOptimize(operation(o.a[k], o.b[k]));
  }
}

template <typename Operation>
void unary(benchmark::State& state, Operation operation) {
  platform::init_float();
  const operands& o = sample();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(operation(o, i++ & (sample_size - 1)));
}

#define EXTENDED_BENCHMARKS(impl)                                                       \
  BENCHMARK_CAPTURE(binary, impl##_add,                                                 \
                    [](extended_real a, extended_real b) { return impl::add(a, b); });  \
  BENCHMARK_CAPTURE(binary, impl##_sub,                                                 \
                    [](extended_real a, extended_real b) { return impl::sub(a, b); });  \
  BENCHMARK_CAPTURE(binary, impl##_mul,                                                 \
                    [](extended_real a, extended_real b) { return impl::mul(a, b); });  \
  BENCHMARK_CAPTURE(binary, impl##_div,                                                 \
                    [](extended_real a, extended_real b) { return impl::div(a, b); });  \
  BENCHMARK_CAPTURE(binary, impl##_less,                                                \
                    [](extended_real a, extended_real b) { return impl::less(a, b); }); \
  BENCHMARK_CAPTURE(unary, impl##_from_integer, [](const operands& o, std::size_t k) {  \
    return impl::from_integer(o.integer[k]);                                            \
  });                                                                                   \
  BENCHMARK_CAPTURE(unary, impl##_from_single, [](const operands& o, std::size_t k) {   \
    return impl::from_single(o.single[k]);                                              \
  });                                                                                   \
  BENCHMARK_CAPTURE(unary, impl##_to_single,                                            \
                    [](const operands& o, std::size_t k) { return impl::to_single(o.a[k]); })

EXTENDED_BENCHMARKS(extended_x87);
EXTENDED_BENCHMARKS(extended_soft);

}  // namespace

BENCHMARK_MAIN();
