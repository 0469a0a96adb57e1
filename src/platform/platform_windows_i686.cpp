// The Windows platform on 32-bit x86: the records in the layout of the i686 ABI, the filter's
// entry and its switch to the fault stack, and the chain of exception-registration records at
// fs:[0].
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "platform/platform_windows.h"

namespace platform {
namespace windows {

static_assert(sizeof(void*) == 4, "this file is the 32-bit Windows platform's");
static_assert(offsetof(exception_record, ExceptionInformation) == 20);
static_assert(sizeof(exception_record) == 80);
static_assert(sizeof(memory_basic_information) == 28);

// What a top-level filter answers; the system's filter never gets to answer.
constexpr long exception_continue_search = 0;

// The platform calls this on the faulting thread, with whatever stack is left there. Windows
// itself keeps the stack 4-byte aligned only, so the frame is realigned for the code below. The
// system puts the x87's own fault in the record's code, from the unit's status word.
__attribute__((stdcall, force_align_arg_pointer)) long on_exception(exception_pointers* pointers) {
  const exception_record& record = *pointers->ExceptionRecord;
  take_fault(record, record.ExceptionCode);
  asm volatile(
      "movl %0, %%esp\n\t"
      "call *%1"
      :
      : "r"(fault_stack_end()), "r"(run_filter)
      : "memory");
  return exception_continue_search;
}

// The unhandled-exception filter sees every fault first that no handler takes, a stack overflow
// too: the system's dispatcher leaves it room enough.
void install_first_chance_handler() {}

}  // namespace windows

// The chain of exception-registration records at fs:[0]. The program's own code registers none
// (it is built without exceptions), so the chain a handler region finds on entry is the C
// start-up's. When the filter runs, the dispatcher has pushed records of its own on the faulting
// stack, which the raise's jump abandons: left at fs:[0], a later fault would be dispatched over
// a chain of dead records and end the process unreported.
std::uintptr_t handler_chain() {
  std::uintptr_t chain;
  asm volatile("movl %%fs:0, %0" : "=r"(chain));
  return chain;
}

void restore_handler_chain(std::uintptr_t chain) {
  asm volatile("movl %0, %%fs:0" : : "r"(chain) : "memory");
}

}  // namespace platform
