/*
 * Compares the text that set_image_real writes with text from an exact decimal oracle.
 * product_image makes the call; compare checks fixed images and exponent_image_matches those with
 * an exponent. The range checks feed them cases and return a tally. Each case follows from its
 * number alone, so a range may be split in any way.
 */
#include "real_image_checks.h"

#include <array>
#include <bit>
#include <cstdio>

#include "exact_decimal.h"
#include "extended/extended_soft.h"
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
  // exp 0 asks for the fixed image. The raw aft is passed while the oracle gets places, so the
  // treatment of aft 0 is tested too.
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
  // Built once, by whichever thread comes first; the language makes the others wait for a local
  // static to be initialised.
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
  const extended_real v = extended_soft::from_single(std::bit_cast<float>(bits));
  const int p = set_image_real(v, static_cast<field>(fore), static_cast<field>(aft),
                               static_cast<field>(exp), s, 0);
  // Writing starts at index 0, so the returned position is the length.
  return {s, static_cast<std::size_t>(p)};
}

std::uint32_t largest_pattern_below_1e18(int aft) {
  // Positive finite patterns are ordered as their values; 0 lies below, the largest finite
  // Single real (about 3.4e38) above for every aft.
  std::uint32_t below = 0, above = 0x7F7FFFFF;
  // Halves the gap while below passes the test and above fails it. When they are neighbours, below
  // is the largest passing pattern.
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
    // The + 1 lets the limit itself be drawn.
    const auto magnitude = static_cast<std::uint32_t>(r % (std::uint64_t{limits[aft]} + 1));
    const std::uint32_t sign = (t & 1) != 0 ? 0x80000000u : 0;
    // i / sample_afts counts whole rounds of aft, so in every fourth round each aft gets a random
    // fore from 0 to 255; otherwise fore is 3.
    const int fore = (i / sample_afts) % 4 == 0 ? static_cast<int>((t >> 8) & 0xFF) : 3;
    compare(tally, sign | magnitude, fore, static_cast<int>(aft));
  }
  return tally;
}

bool exponent_image_matches(std::uint32_t bits, int fore, int aft, int exp, std::string& failure) {
  const int places = aft > 0 ? aft : 1;
  std::string expected;
  // A pattern the oracle can't judge is reported as a failure, so it never passes unnoticed.
  if (!expected_exponent_image(bits, fore, places, exp, expected)) {
    failure = describe(bits, fore, aft, "(outside the oracle's range)", "");
    return false;
  }
  const std::string got = product_image(bits, fore, aft, exp);
  if (got == expected) return true;
  failure = describe(bits, fore, aft, got, expected) + " exp " + std::to_string(exp);
  return false;
}

check_tally check_exponent_sample(std::uint64_t first_case, std::uint64_t end_case) {
  check_tally tally;
  for (std::uint64_t i = first_case; i < end_case; ++i) {
    const int aft = static_cast<int>(i % sample_afts);
    const int places = aft > 0 ? aft : 1;
    const std::uint64_t t = splitmix64(3 * i + 2);
    const int fore = static_cast<int>(t % 8);
    // One case in 16 on average takes exp from 1 to 255, the others from 1 to 8; 0 would ask for
    // the fixed image.
    const int exp = (t >> 3) % 16 == 0 ? 1 + static_cast<int>((t >> 8) % 255)
                                       : 1 + static_cast<int>((t >> 8) % 8);
    // Draws until the magnitude lies in the oracle's range, about one draw in four.
    std::string expected, failure;
    for (std::uint64_t draw = 0;; ++draw) {
      // Redraws step the counter by 2^40, so they stay clear of other cases' counters while 3 * i
      // is below that.
      const auto bits = static_cast<std::uint32_t>(splitmix64(3 * i + (draw << 40)));
      // Skips infinities, NaNs and both zeros before asking the oracle.
      if ((bits & 0x7F800000u) == 0x7F800000u || (bits & 0x7FFFFFFFu) == 0) continue;
      if (!expected_exponent_image(bits, fore, places, exp, expected)) continue;
      if (!exponent_image_matches(bits, fore, aft, exp, failure)) {
        if (tally.failures == 0) tally.first_failure = failure;
        ++tally.failures;
      }
      break;
    }
  }
  return tally;
}
