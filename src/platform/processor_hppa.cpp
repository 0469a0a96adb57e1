// The processor seam on hppa (PA-RISC) under Linux. It has no integer division instruction: the
// compiler divides with its millicode routines ($$divI, $$divU, $$remI, $$remU), which test the
// divisor with a conditional trap. The compiler's own trap is a conditional trap too. The kernel
// reports both as SIGFPE with FPE_CONDTRAP, so the instruction at the fault tells them apart.
// (Its floating-point mode is float_mode_generic.cpp.)
#include <cstdint>

#include "platform/processor.h"

namespace processor {
namespace {

// ADDIT (add immediate and trap on condition), opcode 0x2c: its source register, its condition
// (c, with f negating it) and its 11-bit immediate.
struct addit_fields {
  bool addit;
  unsigned source;
  unsigned condition;
  bool negated;
  unsigned immediate;
};

addit_fields decode_addit(std::uint32_t word) {
  return {word >> 26 == 0x2c, (word >> 21) & 31, (word >> 13) & 7, ((word >> 12) & 1) != 0,
          word & 0x7ff};
}

// The millicode's test of its divisor is "addi,tc,= 0,divisor,r0": it traps where the divisor
// plus 0 is 0. The compiler's trap, "addi,tc,<> 1,r0,r0", traps always, and takes the row of a
// trap instruction: no row of its own.
fault_record conditional_trap(const ucontext_t& context) {
  const auto word = *reinterpret_cast<const std::uint32_t*>(instruction_address(context));
  const addit_fields f = decode_addit(word);
  constexpr unsigned equal = 1;
  if (f.addit && f.source != 0 && f.condition == equal && !f.negated && f.immediate == 0) {
    return {fault_code::int_divide_by_zero, 0};
  }
  return {fault_code::breakpoint, 0};
}

constexpr signal_row rows[] = {
    {SIGFPE, FPE_CONDTRAP, 0, address_from::none, conditional_trap},
    // A trapping addition or subtraction (add,tsv).
    {SIGFPE, FPE_INTOVF, fault_code::int_overflow, address_from::none},
    // An instruction or a register that user mode may not use.
    {SIGILL, ILL_PRVOPC, fault_code::priv_instruction, address_from::none},
    {SIGILL, ILL_PRVREG, fault_code::priv_instruction, address_from::none},
};

}  // namespace

std::span<const signal_row> signal_table() {
  return rows;
}

// The front of the instruction address queue; its two low bits are the privilege level.
std::uintptr_t instruction_address(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.sc_iaoq[0]) & ~std::uintptr_t{3};
}

// The compiler's trap arrives as SIGFPE, like a division by zero: no instruction raises the other
// signals alone, and the caller's last resort ends the program instead.
void fault_as(int) {}

// Nothing that faulting code can set would make the report path fault.
void enter_fault_handler() {}

}  // namespace processor
