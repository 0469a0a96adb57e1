#include "real_image_checks.h"

#include <array>
#include <bit>
#include <cstdio>

#include "exact_decimal.h"
#include "textout/real_image.h"

namespace {

std::string describe(std::uint32_t bits, int fore, int aft, const std::string& got,
                     const std::string& expected) {
  char head[96];
  std::snprintf(head, sizeof head, "pattern 0x%08X fore %d aft %d: ", static_cast<unsigned>(bits),
                fore, aft);
  return head + ("\"" + got + "\", expected \"" + expected + "\"");
}

void compare(check_tally& tally, std::uint32_t bits, int fore, int aft) {
  const int places = aft > 0 ? aft : 1;  // aft 0 still gets one digit after the point
  const std::string expected =
      expected_fixed_image(sign_bit(bits), rounded_scaled_magnitude(bits, places), fore, places);
  const std::string got = product_image(bits, fore, aft, 0);
  if (got != expected) {
    if (tally.failures == 0) tally.first_failure = describe(bits, fore, aft, got, expected);
    ++tally.failures;
  }
}

// A counter-based mix, so that any slice of the sample can be drawn on its own.
std::uint64_t splitmix64(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

const std::array<std::uint32_t, sample_afts>& sample_limits() {
  static const std::array<std::uint32_t, sample_afts> limits = [] {
    std::array<std::uint32_t, sample_afts> l{};
    for (std::size_t aft = 0; aft < l.size(); ++aft) {
      l[aft] = largest_pattern_below_1e18(static_cast<int>(aft));
    }
    return l;
  }();
  return limits;
}

}  // namespace

std::string product_image(std::uint32_t bits, int fore, int aft, int exp) {
  char s[real_image_size];
  const auto v = static_cast<long double>(std::bit_cast<float>(bits));
  const int p = set_image_real(v, static_cast<field>(fore), static_cast<field>(aft),
                               static_cast<field>(exp), s, 0);
  return {s, static_cast<std::size_t>(p)};
}

std::uint32_t largest_pattern_below_1e18(int aft) {
  // Positive finite patterns are ordered as their values; 0 lies below, the largest finite
  // Single real (about 3.4e38) above for every aft.
  std::uint32_t below = 0, above = 0x7F7FFFFF;
  while (above - below > 1) {
    const std::uint32_t mid = below + (above - below) / 2;
    (scaled_magnitude_below_1e18(mid, aft) ? below : above) = mid;
  }
  return below;
}

check_tally check_below_one(std::uint64_t first_case, std::uint64_t end_case,
                            std::uint32_t stride) {
  check_tally tally;
  for (std::uint64_t i = first_case; i < end_case; ++i) {
    compare(tally, static_cast<std::uint32_t>(i * stride), 3, 7);
  }
  return tally;
}

check_tally check_random_sample(std::uint64_t first_case, std::uint64_t end_case) {
  const auto& limits = sample_limits();
  check_tally tally;
  for (std::uint64_t i = first_case; i < end_case; ++i) {
    const auto aft = static_cast<std::size_t>(i % sample_afts);
    const std::uint64_t r = splitmix64(2 * i), t = splitmix64(2 * i + 1);
    const auto magnitude = static_cast<std::uint32_t>(r % (std::uint64_t{limits[aft]} + 1));
    const std::uint32_t sign = (t & 1) != 0 ? 0x80000000u : 0;
    const int fore = (i / sample_afts) % 4 == 0 ? static_cast<int>((t >> 8) & 0xFF) : 3;
    compare(tally, sign | magnitude, fore, static_cast<int>(aft));
  }
  return tally;
}
