// The decimal digits of both number images: the powers of ten, the count of an integer's digits
// and the writer that puts them in place two at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// 10^k for every k whose power fits 64 bits.
inline constexpr std::uint64_t pow10[20] = {1u,
                                            10u,
                                            100u,
                                            1000u,
                                            10000u,
                                            100000u,
                                            1000000u,
                                            10000000u,
                                            100000000u,
                                            1000000000u,
                                            10000000000u,
                                            100000000000u,
                                            1000000000000u,
                                            10000000000000u,
                                            100000000000000u,
                                            1000000000000000u,
                                            10000000000000000u,
                                            100000000000000000u,
                                            1000000000000000000u,
                                            10000000000000000000u};

inline constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The number of decimal digits of v, 1 for 0.
inline int decimal_length(std::uint64_t v) {
  int n = 1;
  while (n < 20 && v >= pow10[n]) ++n;
  return n;
}

// Writes the last n digits of v at s[p, p + n), zeros in front where v has fewer, two at a time
// from the last, and returns what is left of v. Unsigned is the narrowest type v fits: a 32-bit
// processor divides a 64-bit word by a call.
template <typename Unsigned>
inline Unsigned put_last_digits(Unsigned v, char* s, int p, int n) {
  int k = p + n;
  for (; k - p >= 2; v /= 100) {
    k -= 2;
    const auto pair = static_cast<std::size_t>(v % 100) * 2;
    s[k] = digit_pairs[pair];
    s[k + 1] = digit_pairs[pair + 1];
  }
  if (k == p) return v;
  s[p] = static_cast<char>('0' + v % 10);
  return static_cast<Unsigned>(v / 10);
}
