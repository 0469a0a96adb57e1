// The Extended real on the x87 unit itself, for x86 processors: each operation is the one
// instruction, in the mode init_float sets. Operands go in as stored and results come out as
// stored (fld and fstp of the 80-bit format copy every encoding as it is), and the instructions
// are written out so that the first operand is always the unit's top register: with two NaNs of
// the same significand, which one survives depends on that.
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/extended_fields.h"

namespace extended_x87 {

inline long double native(extended_real v) {
  long double r = 0;
  std::memcpy(&r, &v.significand, sizeof v.significand);
  std::memcpy(reinterpret_cast<char*>(&r) + sizeof v.significand, &v.sign_exponent,
              sizeof v.sign_exponent);
  return r;
}

inline extended_real stored(long double v) {
  extended_real r;
  std::memcpy(&r.significand, &v, sizeof r.significand);
  std::memcpy(&r.sign_exponent, reinterpret_cast<const char*>(&v) + sizeof r.significand,
              sizeof r.sign_exponent);
  return r;
}

inline extended_real from_integer(std::int32_t n) {
  long double r;
  asm("fildl %1" : "=t"(r) : "m"(n));
  return stored(r);
}

inline extended_real from_single(float f) {
  long double r;
  asm("flds %1" : "=t"(r) : "m"(f));
  return stored(r);
}

inline float to_single(extended_real v) {
  float f;
  asm("fsts %0" : "=m"(f) : "t"(native(v)));
  return f;
}

inline extended_real add(extended_real a, extended_real b) {
  long double r;
  asm("fadd %%st(1), %%st" : "=t"(r) : "0"(native(a)), "u"(native(b)));
  return stored(r);
}

inline extended_real sub(extended_real a, extended_real b) {
  long double r;
  asm("fsub %%st(1), %%st" : "=t"(r) : "0"(native(a)), "u"(native(b)));
  return stored(r);
}

inline extended_real mul(extended_real a, extended_real b) {
  long double r;
  asm("fmul %%st(1), %%st" : "=t"(r) : "0"(native(a)), "u"(native(b)));
  return stored(r);
}

inline extended_real div(extended_real a, extended_real b) {
  long double r;
  asm("fdiv %%st(1), %%st" : "=t"(r) : "0"(native(a)), "u"(native(b)));
  return stored(r);
}

inline extended_real negate(extended_real v) {
  long double r;
  asm("fchs" : "=t"(r) : "0"(native(v)));
  return stored(r);
}

inline extended_real abs(extended_real v) {
  long double r;
  asm("fabs" : "=t"(r) : "0"(native(v)));
  return stored(r);
}

// A NaN or an operand the unit refuses compares unordered: every one of these is then false.
inline bool less(extended_real a, extended_real b) {
  return native(a) < native(b);
}

inline bool less_equal(extended_real a, extended_real b) {
  return native(a) <= native(b);
}

inline bool equal(extended_real a, extended_real b) {
  return native(a) == native(b);
}

// The integer part, toward zero, of a value of magnitude below 2^63.
inline std::int64_t integer_part(extended_real v) {
  return static_cast<std::int64_t>(native(v));
}

}  // namespace extended_x87
