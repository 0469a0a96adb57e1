// The oracles' unsigned 128-bit integer: the compiler's own where it has one, and on the 32-bit
// processors, which have none, four 32-bit limbs with the operations the oracles use, exact
// modulo 2^128 as the compiler's is. The proof tests hold the two against each other.
#pragma once

#include <compare>
#include <cstdint>

// Each operation builds its result in a fresh value from 32-bit limbs, using 64-bit intermediates
// to hold carries. Bits above the fourth limb are dropped, which is what makes the arithmetic
// modulo 2^128.
struct portable_uint128 {
  std::uint32_t limb[4] = {};  // least significant first

  constexpr portable_uint128() = default;
  // Implicit, as an integer converts to the built-in type.
  constexpr portable_uint128(std::uint64_t v)
      : limb{static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32), 0, 0} {}
  // Keeps the low 32 bits only, enough for the single decimal digits that decimal_digits converts.
  constexpr explicit operator int() const { return static_cast<int>(limb[0]); }

  friend constexpr bool operator==(const portable_uint128&, const portable_uint128&) = default;
  friend constexpr std::strong_ordering operator<=>(const portable_uint128& a,
                                                    const portable_uint128& b) {
    // The highest limb that differs decides, so the walk starts at the most significant one.
    for (int k = 3; k >= 0; --k) {
      if (a.limb[k] != b.limb[k]) return a.limb[k] <=> b.limb[k];
    }
    return std::strong_ordering::equal;
  }

  friend constexpr portable_uint128 operator+(const portable_uint128& a,
                                              const portable_uint128& b) {
    portable_uint128 r;
    std::uint64_t carry = 0;
    for (int k = 0; k < 4; ++k) {
      carry += std::uint64_t{a.limb[k]} + b.limb[k];
      r.limb[k] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    return r;
  }
  friend constexpr portable_uint128 operator-(const portable_uint128& a,
                                              const portable_uint128& b) {
    portable_uint128 r;
    std::uint32_t borrow = 0;
    for (int k = 0; k < 4; ++k) {
      // A negative difference wraps around in 64 bits and sets bit 63, while one that is not
      // negative stays below 2^32. So 0 - 1 leaves the limb 0xFFFFFFFF and a borrow of 1.
      const std::uint64_t d = std::uint64_t{a.limb[k]} - b.limb[k] - borrow;
      r.limb[k] = static_cast<std::uint32_t>(d);
      borrow = static_cast<std::uint32_t>(d >> 63);
    }
    return r;
  }
  friend constexpr portable_uint128 operator*(const portable_uint128& a,
                                              const portable_uint128& b) {
    portable_uint128 r;
    for (int i = 0; i < 4; ++i) {
      std::uint64_t carry = 0;
      for (int j = 0; i + j < 4; ++j) {
        // This cannot overflow: the largest product plus the largest limb and carry is (2^32 -
        // 1)^2 + 2 * (2^32 - 1) = 2^64 - 1.
        carry += std::uint64_t{a.limb[i]} * b.limb[j] + r.limb[i + j];
        r.limb[i + j] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
      }
    }
    return r;
  }
  // The count must not be negative; from 128 up no limb is filled and the result is zero. A shift
  // by 40 moves each limb up one place and a further 8 bits.
  friend constexpr portable_uint128 operator<<(const portable_uint128& a, int count) {
    portable_uint128 r;
    const int limbs = count / 32, bits = count % 32;
    for (int k = 3; k >= limbs; --k) {
      r.limb[k] = a.limb[k - limbs] << bits;
      // The bits pushed out of the limb below come in here. The test for zero bits is needed
      // because shifting a 32-bit limb by 32 is undefined.
      if (bits != 0 && k - limbs >= 1) r.limb[k] |= a.limb[k - limbs - 1] >> (32 - bits);
    }
    return r;
  }
  friend constexpr portable_uint128 operator>>(const portable_uint128& a, int count) {
    portable_uint128 r;
    const int limbs = count / 32, bits = count % 32;
    for (int k = 0; k + limbs < 4; ++k) {
      r.limb[k] = a.limb[k + limbs] >> bits;
      if (bits != 0 && k + limbs <= 2) r.limb[k] |= a.limb[k + limbs + 1] << (32 - bits);
    }
    return r;
  }

  // Quotient and remainder: limb by limb for a divisor below 2^32 (every division the oracles
  // make), bit by bit otherwise.
  friend constexpr void divide(const portable_uint128& n, const portable_uint128& d,
                               portable_uint128& quotient, portable_uint128& remainder) {
    // The outputs are written while n and d are still being read, so neither may be the same
    // object as an operand; the operators below pass locals of their own.
    quotient = {};
    if (d.limb[1] == 0 && d.limb[2] == 0 && d.limb[3] == 0) {
      std::uint64_t rest = 0;
      for (int k = 3; k >= 0; --k) {
        // The rest is below the divisor, itself below 2^32, so it fits above the next limb in 64
        // bits and each quotient limb fits in 32. Dividing 2^32 + 5 by 10 carries a rest of 1 down
        // and ends with 429496730, rest 1.
        rest = rest << 32 | n.limb[k];
        quotient.limb[k] = static_cast<std::uint32_t>(rest / d.limb[0]);
        rest %= d.limb[0];
      }
      remainder = rest;
      return;
    }
    remainder = {};
    for (int bit = 127; bit >= 0; --bit) {
      remainder = remainder << 1;
      // Long division in base two: the next bit of n comes down into the place the shift has
      // freed. For a divisor up to 2^127 the doubled remainder still fits, and one subtraction
      // brings it below d again.
      remainder.limb[0] |= (n.limb[bit / 32] >> (bit % 32)) & 1u;
      if (remainder >= d) {
        remainder = remainder - d;
        quotient.limb[bit / 32] |= 1u << (bit % 32);
      }
    }
  }
  friend constexpr portable_uint128 operator/(const portable_uint128& n,
                                              const portable_uint128& d) {
    portable_uint128 q, r;
    divide(n, d, q, r);
    return q;
  }
  friend constexpr portable_uint128 operator%(const portable_uint128& n,
                                              const portable_uint128& d) {
    portable_uint128 q, r;
    divide(n, d, q, r);
    return r;
  }

  // The product is complete before the assignment, so a value may be multiplied by itself.
  constexpr portable_uint128& operator*=(const portable_uint128& b) { return *this = *this * b; }
  constexpr portable_uint128& operator/=(const portable_uint128& b) { return *this = *this / b; }
};

#if defined(__SIZEOF_INT128__)
// The __extension__ keeps pedantic builds from warning about a type outside the standard.
__extension__ typedef unsigned __int128 uint128;
#else
using uint128 = portable_uint128;
#endif
