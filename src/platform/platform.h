// The platform seam: the few things that differ between the operating systems the program runs
// on. One implementation file per platform; nothing above this header tests which one it is on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/fault_codes.h"

namespace platform {

// What the C start-up does before main on the original platform: processor faults get the
// operating system's default handling, and a write to a closed pipe or past a file-size limit
// fails as a write instead of ending the process.
void process_start();

// Makes `filter` the handler of every processor fault from now on. The filter does not return.
using fault_filter = void (*)(const fault_record&);
void install_fault_filter(fault_filter filter);

// The platform's own chain of exception handlers as it stands, and its restoration. A raise
// that leaves the fault filter by a jump must leave the chain as the handler region it resumes
// found it, for a later fault to reach the filter again: Windows on i686 keeps the chain in the
// thread's memory (fs:[0]), and its dispatcher has pushed records of its own below the region by
// the time the filter runs. Linux keeps none; there the value is 0 and restoring does nothing.
std::uintptr_t handler_chain();
void restore_handler_chain(std::uintptr_t chain);

// Whether one byte at `address` can be read. Never faults.
bool readable(std::uintptr_t address);

// Whether the stack grows toward higher addresses, as on hppa (the processor's row of the table
// says): its end, where an overflow faults, is then its highest page, and readable memory lies
// below the fault instead of above.
inline constexpr bool stack_grows_up = ALEATAB_STACK_GROWS_UP;

// The size of the machine's pages, as its kernel gives them to the program: the page of the fault
// filter's probe. Costs no system call.
std::size_t page_size();

// The usable size of a block obtained from the C library's malloc.
std::size_t block_size(void* block);

// Where faults arrive as signals (Linux): raises the fault signal `signo` on the program itself,
// recorded as the program's own, so that the filter takes it for a fault of the program. Every
// raise of a fault signal by the run-time goes through here: the kernel's account of a signal's
// sender cannot tell it from one that another process sends, which ends the program by the
// signal. Returns when the signal is not taken (blocked, or its handler refused).
void raise_fault_signal(int signo);

}  // namespace platform
