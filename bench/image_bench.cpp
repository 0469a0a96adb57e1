// Microbenchmarks of the run's hot pieces against what the C and C++ libraries offer for the same
// field: the real image (fore 3, aft 7, exp 0, on Single real input), the integer image of width 4,
// and one draw of the generator. The same file builds image_bench over the product's arithmetic
// and, on x86, image_bench_soft over the project's own, so the two can be read side by side; the
// exponent notation is there for that comparison, as it is the image that computes the most.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "extended/extended_soft.h"
#include "table/generator.h"
#include "textout/integer_image.h"
#include "textout/real_image.h"

namespace {

constexpr std::size_t sample_size = 1024;  // a power of two, so the index wraps with a mask

// The values the program itself draws, continued past its twenty rows.
const std::array<float, sample_size>& drawn_values() {
  static const std::array<float, sample_size> values = [] {
    std::array<float, sample_size> v{};
    generator_state state = initial_generator_state();
    for (float& x : v) x = wichmann_hill(state);
    return v;
  }();
  return values;
}

// The same values as Extended reals, widened before the clock runs, as the driver widens them.
const std::array<extended_real, sample_size>& widened_values() {
  static const std::array<extended_real, sample_size> values = [] {
    std::array<extended_real, sample_size> v{};
    for (std::size_t i = 0; i < sample_size; ++i)
      v[i] = extended_soft::from_single(drawn_values()[i]);
    return v;
  }();
  return values;
}

// Right-justifies the n characters at the start of s in a field of width characters.
int pad_left(char* s, int n, int width) {
  if (n >= width) return n;
  std::memmove(s + (width - n), s, static_cast<std::size_t>(n));
  std::memset(s, ' ', static_cast<std::size_t>(width - n));
  return width;
}

void real_image(benchmark::State& state) {
  const auto& values = widened_values();
  char buffer[real_image_size];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(set_image_real(values[i++ & (sample_size - 1)], 3, 7, 0, buffer, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(real_image);

// fore 3, aft 7, exp 3: the scale found by Extended multiplications, divisions and comparisons.
void real_image_exponent(benchmark::State& state) {
  const auto& values = widened_values();
  char buffer[real_image_size];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(set_image_real(values[i++ & (sample_size - 1)], 3, 7, 3, buffer, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(real_image_exponent);

void real_snprintf(benchmark::State& state) {
  const auto& values = drawn_values();
  char buffer[32];
  std::size_t i = 0;
  for (auto _ : state) {
    const float v = values[i++ & (sample_size - 1)];
    benchmark::DoNotOptimize(
        std::snprintf(buffer, sizeof buffer, "%11.7f", static_cast<double>(v)));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(real_snprintf);

// to_chars writes the digits only; the padding to the field's 11 characters is added, so that all
// three make the same bytes.
void real_to_chars(benchmark::State& state) {
  const auto& values = drawn_values();
  char buffer[32];
  std::size_t i = 0;
  for (auto _ : state) {
    const float v = values[i++ & (sample_size - 1)];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 7);
    benchmark::DoNotOptimize(pad_left(buffer, static_cast<int>(r.ptr - buffer), 11));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(real_to_chars);

// The row numbers of a run, 1 to 20, over and over.
void integer_image(benchmark::State& state) {
  char buffer[integer_image_size];
  std::int32_t n = 0;
  for (auto _ : state) {
    n = n == 20 ? 1 : n + 1;
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(set_image_width_integer(n, 4, buffer, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(integer_image);

void integer_to_chars(benchmark::State& state) {
  char buffer[integer_image_size];
  std::int32_t n = 0;
  for (auto _ : state) {
    n = n == 20 ? 1 : n + 1;
    benchmark::DoNotOptimize(n);
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, n);
    benchmark::DoNotOptimize(pad_left(buffer, static_cast<int>(r.ptr - buffer), 4));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(integer_to_chars);

void generator_draw(benchmark::State& state) {
  generator_state g = initial_generator_state();
  for (auto _ : state) benchmark::DoNotOptimize(wichmann_hill(g));
}
BENCHMARK(generator_draw);

}  // namespace

BENCHMARK_MAIN();
