// The processor seam on every Linux processor without a file of its own. The kernel's own signal
// codes alone map a fault onto a row of the filter's table: nothing here reads an instruction, so
// a fault that the kernel reports without its cause takes the row of its signal. The
// floating-point mode goes through the C library's <fenv.h>, which knows each processor's
// register.
#include <fenv.h>

#include <cstdint>
#include <span>

#include "runtime/platform.h"
#include "runtime/processor.h"

namespace processor {
namespace {

constexpr signal_row rows[] = {
    // An unmapped page (the stack's guard gap included) or a page without the needed right: the
    // access violation, whose probe of the page above tells a stack overflow from an erroneous
    // access, as on every processor.
    {SIGSEGV, SEGV_MAPERR, fault_code::access_violation, address_from::siginfo},
    {SIGSEGV, SEGV_ACCERR, fault_code::access_violation, address_from::siginfo},
    // Whatever else a kernel reports as SIGSEGV: an access at the given address.
    {SIGSEGV, any_code, fault_code::access_violation, address_from::siginfo},
    // A misaligned access, on the processors that check alignment.
    {SIGBUS, BUS_ADRALN, fault_code::datatype_misalignment, address_from::none},
    {SIGBUS, any_code, fault_code::access_violation, address_from::siginfo},
    // A processor's divide exception, or the compiler's check of the divisor (a conditional trap
    // that the kernel reports as a division by zero). Where neither exists a zero divisor gives
    // a value and never faults.
    {SIGFPE, FPE_INTDIV, fault_code::int_divide_by_zero, address_from::none},
    // A trapping addition or subtraction, on the processors that have one.
    {SIGFPE, FPE_INTOVF, fault_code::int_overflow, address_from::none},
    // The floating-point traps exist only where the processor implements them, and init_float
    // leaves them off.
    {SIGFPE, FPE_FLTDIV, fault_code::flt_divide_by_zero, address_from::none},
    {SIGFPE, FPE_FLTOVF, fault_code::flt_overflow, address_from::none},
    {SIGFPE, FPE_FLTUND, fault_code::flt_underflow, address_from::none},
    {SIGFPE, FPE_FLTINV, fault_code::flt_invalid_operation, address_from::none},
    {SIGFPE, FPE_FLTSUB, fault_code::array_bounds_exceeded, address_from::none},
    // Inexact result: no row of its own.
    {SIGFPE, FPE_FLTRES, fault_code::flt_inexact_result, address_from::none},
    // An instruction or a register that user mode may not use.
    {SIGILL, ILL_PRVOPC, fault_code::priv_instruction, address_from::none},
    {SIGILL, ILL_PRVREG, fault_code::priv_instruction, address_from::none},
    // Any other illegal instruction, the compiler's trap on some processors: no row of its own.
    {SIGILL, any_code, fault_code::illegal_instruction, address_from::none},
    // A single step comes only under a debugger.
    {SIGTRAP, TRAP_TRACE, fault_code::single_step, address_from::none},
    // A breakpoint or trap instruction, the compiler's trap on the others: no row of its own.
    {SIGTRAP, any_code, fault_code::breakpoint, address_from::none},
};

// The rounding directions in the order of their index in float_control_word.
#if defined(FE_DOWNWARD) && defined(FE_UPWARD) && defined(FE_TOWARDZERO)
constexpr int roundings[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
#else
// A C library defines the macro of a direction only where the processor can round that way (musl
// on Arm without a floating-point unit rounds to nearest alone): the other indexes name none, -1,
// which fegetround never returns and fesetround refuses.
constexpr int roundings[] = {FE_TONEAREST, -1, -1, -1};
#endif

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

namespace platform {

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
  for (std::uint32_t i = 0; i < std::size(processor::roundings); ++i) {
    if (processor::roundings[i] == rounding) return i;
  }
  return 0;
}

// A direction the processor lacks leaves the mode unchanged: the word read back then says so.
void set_float_control_word(std::uint32_t word) {
  if (word < std::size(processor::roundings)) fesetround(processor::roundings[word]);
}

}  // namespace platform
