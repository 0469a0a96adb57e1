// The processor seam on every Linux processor without a file of its own. The kernel's own signal
// codes alone map a fault onto a row of the filter's table: nothing here reads an instruction, so
// a fault that the kernel reports without its cause takes the row of its signal. (Its
// floating-point mode is float_mode_generic.cpp.)
#include "platform/platform.h"
#include "platform/processor.h"

namespace processor {
namespace {

// What some processors have beyond the rows every Linux processor shares.
constexpr signal_row rows[] = {
    // A processor's divide exception, or the compiler's check of the divisor (a conditional trap
    // that the kernel reports as a division by zero). Where neither exists a zero divisor gives
    // a value and never faults.
    {SIGFPE, FPE_INTDIV, fault_code::int_divide_by_zero, address_from::none},
    // A trapping addition or subtraction, on the processors that have one.
    {SIGFPE, FPE_INTOVF, fault_code::int_overflow, address_from::none},
    // A subscript out of range, where the processor checks one.
    {SIGFPE, FPE_FLTSUB, fault_code::array_bounds_exceeded, address_from::none},
    // An instruction or a register that user mode may not use.
    {SIGILL, ILL_PRVOPC, fault_code::priv_instruction, address_from::none},
    {SIGILL, ILL_PRVREG, fault_code::priv_instruction, address_from::none},
};

}  // namespace

std::span<const signal_row> signal_table() {
  return rows;
}

// No one instruction raises the same signal on every processor (the compiler's trap is an illegal
// instruction on some and a breakpoint on others, whose handler may still be the program's): the
// caller's last resort ends the program instead.
void fault_as(int) {}

// Nothing portable that faulting code can set would make the report path fault.
void enter_fault_handler() {}

}  // namespace processor

#if defined(__ARM_EABI__)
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
#endif
