// The processor seam on aarch64 under Linux: its fault signals and codes onto the rows of the
// filter's table (its floating-point mode, the FPCR, is float_mode_aarch64.cpp).
#include <cstdint>

#include "platform/processor.h"

namespace processor {
namespace {

constexpr signal_row rows[] = {
    // An unmapped page (the stack's guard gap included) or a page without the needed right: the
    // access violation, whose probe of the page above tells a stack overflow from an erroneous
    // access, as on every processor.
    {SIGSEGV, SEGV_MAPERR, fault_code::access_violation, address_from::siginfo},
    {SIGSEGV, SEGV_ACCERR, fault_code::access_violation, address_from::siginfo},
    // A memory-tagging fault and whatever later kernels add: an access at the given address.
    {SIGSEGV, any_code, fault_code::access_violation, address_from::siginfo},
    // An alignment fault: the processor checks alignment only for some accesses (exclusive and
    // atomic ones, device memory), and always for the stack pointer and the program counter.
    {SIGBUS, BUS_ADRALN, fault_code::datatype_misalignment, address_from::none},
    {SIGBUS, any_code, fault_code::access_violation, address_from::siginfo},
    // Integer division never faults here: a zero divisor gives 0. The floating-point traps exist
    // only where the processor implements them, and init_float leaves them off.
    {SIGFPE, FPE_FLTDIV, fault_code::flt_divide_by_zero, address_from::none},
    {SIGFPE, FPE_FLTOVF, fault_code::flt_overflow, address_from::none},
    {SIGFPE, FPE_FLTUND, fault_code::flt_underflow, address_from::none},
    {SIGFPE, FPE_FLTINV, fault_code::flt_invalid_operation, address_from::none},
    // Inexact result: no row of its own.
    {SIGFPE, FPE_FLTRES, fault_code::flt_inexact_result, address_from::none},
    // An undefined instruction (udf), a system register that user mode may not touch among them:
    // no row of its own.
    {SIGILL, any_code, fault_code::illegal_instruction, address_from::none},
    // A single step comes only under a debugger.
    {SIGTRAP, TRAP_TRACE, fault_code::single_step, address_from::none},
    // A breakpoint instruction (brk) or a hardware breakpoint: no row of its own.
    {SIGTRAP, any_code, fault_code::breakpoint, address_from::none},
};

}  // namespace

std::span<const signal_row> signal_table() {
  return rows;
}

std::uintptr_t instruction_address(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.pc);
}

// No fault here is delivered as SIGFPE: the floating-point traps are left off.
void fault_as(int signo) {
  alignas(16) static char bytes[32];
  switch (signo) {
    case SIGILL:
      asm volatile("udf #0");
      break;
    case SIGTRAP:
      asm volatile("brk #0");
      break;
    case SIGBUS: {
      // An exclusive load checks its alignment whatever the settings.
      int value;
      asm volatile("ldxr %w0, [%1]" : "=&r"(value) : "r"(bytes + 1) : "memory");
      break;
    }
    default:
      break;
  }
}

// Nothing that faulting code can set in user mode would make the report path fault.
void enter_fault_handler() {}

}  // namespace processor
