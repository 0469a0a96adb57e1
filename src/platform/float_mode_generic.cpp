// The floating-point mode on every processor without a file of its own: through the C library's
// <fenv.h>, which knows each processor's register.
#include <fenv.h>

#include <array>
#include <cstdint>

#include "platform/float_mode.h"

namespace platform {
namespace {

// The rounding directions in the order of their index in float_control_word. A C library for a
// processor without a floating-point unit may name rounding to nearest alone (musl on armel): the
// other directions are then words that leave the mode unchanged.
#if defined(FE_DOWNWARD) && defined(FE_UPWARD) && defined(FE_TOWARDZERO)
constexpr std::array roundings = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
#else
constexpr std::array roundings = {FE_TONEAREST};
#endif

}  // namespace

// The C library's default environment: rounding to nearest, every trap off, every flag clear.
void init_float() {
  fesetenv(FE_DFL_ENV);
}

// The mode as a word of this file's own, the same on every processor: the rounding direction's
// index. The traps have no portable interface (where the processor has none, the C library's
// extensions that enable them are stubs that always fail, and the linker warns of them):
// init_float turns them off with the default environment, and the word does not hold them.
std::uint32_t float_control_word() {
  const int rounding = fegetround();
  for (std::uint32_t i = 0; i < roundings.size(); ++i) {
    if (roundings[i] == rounding) return i;
  }
  return 0;
}

// A direction the processor lacks leaves the mode unchanged: the word read back then says so.
void set_float_control_word(std::uint32_t word) {
  if (word < roundings.size()) fesetround(roundings[word]);
}

}  // namespace platform
