// The Extended real on the x87 unit itself, for x86 processors: a value is the unit's own
// long double, and each operation the one instruction, in the mode init_float sets. Values stay
// in the unit's registers from one operation to the next: going through the stored fields in
// between would cost a failed store forwarding at every step. The fields come in and out as
// stored (fld and fstp of the 80-bit format copy every encoding as it is), and the instructions
// are written out so that the first operand is the unit's top register: with two NaNs of the same
// significand, which one survives depends on that.
#pragma once

#include <bit>
#include <cstdint>

#include "extended/extended_fields.h"

namespace extended_x87 {

using value = long double;

// A long double as the processor stores it, in 16-bit words from the lowest address, padding
// included: its size and alignment differ between the targets' ABIs, these words' do not.
struct stored_words {
  std::uint16_t word[sizeof(long double) / 2];
};

constexpr value from_fields(extended_real v) {
  stored_words w{};
  for (int k = 0; k < 4; ++k) w.word[k] = static_cast<std::uint16_t>(v.significand >> (16 * k));
  w.word[4] = v.sign_exponent;
  return std::bit_cast<long double>(w);
}

constexpr extended_real fields_of(value v) {
  const auto w = std::bit_cast<stored_words>(v);
  std::uint64_t significand = 0;
  for (int k = 0; k < 4; ++k) significand |= std::uint64_t{w.word[k]} << (16 * k);
  return {significand, w.word[4]};
}

[[gnu::always_inline]] inline value from_integer(std::int32_t n) {
  value r;
  asm("fildl %1" : "=t"(r) : "m"(n));
  return r;
}

[[gnu::always_inline]] inline value from_single(float f) {
  value r;
  asm("flds %1" : "=t"(r) : "m"(f));
  return r;
}

[[gnu::always_inline]] inline float to_single(value v) {
  float f;
  asm("fsts %0" : "=m"(f) : "t"(v));
  return f;
}

[[gnu::always_inline]] inline value add(value a, value b) {
  value r;
  asm("fadd %%st(1), %%st" : "=t"(r) : "0"(a), "u"(b));
  return r;
}

[[gnu::always_inline]] inline value sub(value a, value b) {
  value r;
  asm("fsub %%st(1), %%st" : "=t"(r) : "0"(a), "u"(b));
  return r;
}

[[gnu::always_inline]] inline value mul(value a, value b) {
  value r;
  asm("fmul %%st(1), %%st" : "=t"(r) : "0"(a), "u"(b));
  return r;
}

[[gnu::always_inline]] inline value div(value a, value b) {
  value r;
  asm("fdiv %%st(1), %%st" : "=t"(r) : "0"(a), "u"(b));
  return r;
}

[[gnu::always_inline]] inline value negate(value v) {
  value r;
  asm("fchs" : "=t"(r) : "0"(v));
  return r;
}

[[gnu::always_inline]] inline value abs(value v) {
  value r;
  asm("fabs" : "=t"(r) : "0"(v));
  return r;
}

// A NaN or an operand the unit refuses compares unordered: every one of these is then false.
[[gnu::always_inline]] inline bool less(value a, value b) {
  return a < b;
}

[[gnu::always_inline]] inline bool less_equal(value a, value b) {
  return a <= b;
}

// Kept for the run-time's structure: nothing in the program calls it.
[[gnu::always_inline]] inline bool equal(value a, value b) {
  return a == b;
}

// The integer part, toward zero, of a value of magnitude below 2^63.
[[gnu::always_inline]] inline std::int64_t integer_part(value v) {
  return static_cast<std::int64_t>(v);
}

}  // namespace extended_x87
