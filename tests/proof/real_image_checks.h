// The real image of Single reals against the exact rounding of their bits, over ranges of cases
// that the parallel runner hands out.
#pragma once

#include <cstdint>
#include <string>

#include "parallel_check.h"

// Bit patterns of the Single reals 0 <= v < 1: 0x00000000 .. 0x3F7FFFFF.
inline constexpr std::uint64_t patterns_below_one = 0x3F800000;

// Case i is the pattern i * stride: the table program's field (fore 3, aft 7, exp 0).
check_tally check_below_one(std::uint64_t first_case, std::uint64_t end_case, std::uint32_t stride);

// The cases of the random sample: each picks an aft in 0 .. 17, a sign and a magnitude among
// the finite Single reals with |v| * 10^aft < 10^18, and mostly fore 3, else any fore.
inline constexpr int sample_afts = 18;
check_tally check_random_sample(std::uint64_t first_case, std::uint64_t end_case);

// The cases of the exponent notation's sample: each picks an aft in 0 .. 17, a sign, a magnitude
// among the Single reals the exact exponent oracle covers for it, a fore in 0 .. 7 and an exp in
// 1 .. 8 (now and then up to 255).
check_tally check_exponent_sample(std::uint64_t first_case, std::uint64_t end_case);

// The exponent image of the Single real with these bits against the exact oracle; false, with the
// two images in `failure`, when they differ. The value must lie in the oracle's range.
bool exponent_image_matches(std::uint32_t bits, int fore, int aft, int exp, std::string& failure);

// The largest pattern whose value v has v * 10^aft < 10^18.
std::uint32_t largest_pattern_below_1e18(int aft);

// What the real field writes for the Single real with these bits.
std::string product_image(std::uint32_t bits, int fore, int aft, int exp);
