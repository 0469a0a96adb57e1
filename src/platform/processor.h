// The processor seam under the Linux platform file: what differs between the processors Linux runs
// on. One file per processor; the floating-point mode is a seam of its own (float_mode.h).
#pragma once

#include <signal.h>
#include <ucontext.h>

#include <cstdint>
#include <span>

#include "platform/fault_codes.h"

namespace processor {

// How a signal the processor raised maps onto a row of the filter's table. The first row whose
// signal and code match wins; any_code matches every code of the signal. A fault with no row
// takes the filter's last row ("unhandled signal").
inline constexpr int any_code = -1000;
enum class address_from { none, siginfo };

// For a fault that the kernel reports without telling its cause: the faulting instruction decides.
using decoder = fault_record (*)(const ucontext_t& context);

struct signal_row {
  int signo;
  int si_code;
  std::uint32_t code;
  address_from address;
  decoder decode = nullptr;  // when set, it decides instead of code and address
};

// This processor's own rows, looked at before the rows that every Linux processor shares (in the
// platform file).
std::span<const signal_row> signal_table();

// The address of the instruction that faulted: for the decoders of the processors that have them.
std::uintptr_t instruction_address(const ucontext_t& context);

// Makes the processor raise a fault that the kernel delivers as `signo` (SIGILL, SIGTRAP, SIGFPE or
// SIGBUS), where this processor has an instruction for it; returns where it has none. A fault
// needs no system call: it ends the program by the signal once the default action is back.
void fault_as(int signo);

// From the platform file, for the processor files: hands the installed filter a fault that the
// program's own code found without any signal (a zero divisor given to a division helper), as the
// fault's signal `signo` would have brought it. Returns when no filter takes that signal: not
// installed yet, or its handler refused.
void own_fault(int signo, const fault_record& fault);

// Undoes what the faulting code may have left in the processor's state and that the library code
// of the report path cannot run under. The first thing the handler does.
void enter_fault_handler();

}  // namespace processor
