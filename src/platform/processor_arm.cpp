// 32-bit Arm's division helpers, beside the generic processor file that it otherwise shares.
#include <signal.h>

#include "platform/platform.h"
#include "platform/processor.h"

// Not every 32-bit Arm has a division instruction, so the compiler divides with helpers, which
// call one of these two for a zero divisor with the value the division is to give. The
// compiler's own library has them raise SIGFPE: a signal the kernel may not deliver (blocked), or
// deliver without its sender (the pending-signal limit reached). The program's own code found the
// fault, so it needs no signal: it is handed to the filter directly. Without a filter for SIGFPE
// they do what the compiler's do.
namespace {

void division_by_zero() {
  processor::own_fault(SIGFPE, {fault_code::int_divide_by_zero, 0});
  platform::raise_fault_signal(SIGFPE);
}

}  // namespace

extern "C" int __aeabi_idiv0(int value) {
  division_by_zero();
  return value;
}

extern "C" long long __aeabi_ldiv0(long long value) {
  division_by_zero();
  return value;
}
