// The processor seam on aarch64 under Linux: its fault signals and codes onto the rows of the
// filter's table (its floating-point mode, the FPCR, is float_mode_aarch64.cpp).
#include <cstdint>

#include "platform/processor.h"

namespace processor {

// Every fault here takes a row that every Linux processor shares. An alignment fault comes only
// from the accesses whose alignment the processor checks (exclusive and atomic ones, device
// memory), and from the stack pointer and the program counter. Integer division never faults: a
// zero divisor gives 0. An undefined instruction (udf), a system register that user mode may not
// touch among them, takes the illegal instruction's row.
std::span<const signal_row> signal_table() {
  return {};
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
