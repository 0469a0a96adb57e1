// The Windows platform on x86-64: the records in the layout of the x64 ABI, the filter's entry
// and its switch to the fault stack, the x87's fault read from the context record, and no chain
// of handlers to restore.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "platform/platform_windows.h"

extern "C" __attribute__((dllimport)) void* AddVectoredExceptionHandler(
    unsigned long first,
    long(__attribute__((stdcall)) * handler)(platform::windows::exception_pointers*));

namespace platform {
namespace windows {
namespace {

static_assert(sizeof(void*) == 8, "this file is the 64-bit Windows platform's");
static_assert(offsetof(exception_record, ExceptionInformation) == 32);
static_assert(sizeof(exception_record) == 152);
// Its PartitionId and the padding after it fill the hole after AllocationProtect.
static_assert(offsetof(memory_basic_information, RegionSize) == 24);
static_assert(sizeof(memory_basic_information) == 48);

// What a top-level filter answers; the system's filter never gets to answer.
constexpr long exception_continue_search = 0;

// The few fields of the context record read here, by their offsets in it: its flags, and the x87
// control and status words at the start of its floating-point save area.
constexpr std::size_t context_flags_at = 0x30;
constexpr std::size_t x87_control_at = 0x100;
constexpr std::size_t x87_status_at = 0x102;
// CONTEXT_FLOATING_POINT: the save area holds the unit's state.
constexpr dword context_floating_point = 0x00100008;

template <typename T>
T context_field(const void* context, std::size_t at) {
  T value;
  std::memcpy(&value, static_cast<const unsigned char*>(context) + at, sizeof value);
  return value;
}

// The system files an x87 fault under the code the host kernel gave it, which names a denormal
// operand an underflow (under Wine); the unit's status word says which exception it was. Those of
// the exceptions it flags that the control word leaves unmasked caused the fault, in the order the
// unit checks them: an invalid operation (a stack fault when the stack-fault flag is set with it),
// a denormal operand, a zero divisor, then the result's overflow, underflow and inexactness.
dword x87_code(const void* context, dword code) {
  const bool floating_point =
      code >= fault_code::flt_denormal_operand && code <= fault_code::flt_underflow;
  if (!floating_point || (context_field<dword>(context, context_flags_at) &
                          context_floating_point) != context_floating_point) {
    return code;
  }
  const auto status = context_field<std::uint16_t>(context, x87_status_at);
  const auto control = context_field<std::uint16_t>(context, x87_control_at);
  const unsigned raised = status & ~control & 0x3Fu;
  constexpr unsigned invalid = 0x01, denormal = 0x02, zero_divide = 0x04, overflow = 0x08,
                     underflow = 0x10, precision = 0x20, stack_fault = 0x40;
  if (raised & invalid) {
    return (status & stack_fault) != 0 ? fault_code::flt_stack_check
                                       : fault_code::flt_invalid_operation;
  }
  if (raised & denormal) return fault_code::flt_denormal_operand;
  if (raised & zero_divide) return fault_code::flt_divide_by_zero;
  if (raised & overflow) return fault_code::flt_overflow;
  if (raised & underflow) return fault_code::flt_underflow;
  if (raised & precision) return fault_code::flt_inexact_result;
  // No x87 exception is pending: the fault is the SSE unit's, as the system named it.
  return code;
}

// Takes the fault and runs the filter on the fault stack, on the faulting thread, with whatever
// stack is left there, aligned as for any call. The function called on the fault stack gets the
// 32 bytes above its return address that the x64 convention gives every callee, and a 16-byte
// aligned stack at the call.
long enter_filter(exception_pointers* pointers) {
  const exception_record& record = *pointers->ExceptionRecord;
  take_fault(record, x87_code(pointers->ContextRecord, record.ExceptionCode));
  asm volatile(
      "movq %0, %%rsp\n\t"
      "subq $32, %%rsp\n\t"
      "call *%1"
      :
      : "r"(fault_stack_end()), "r"(run_filter)
      : "memory");
  return exception_continue_search;
}

// A stack overflow, first of every exception handler. The dispatcher of 64-bit Wine walks the
// frames of the faulting stack for a handler before it calls the unhandled-exception filter, on
// the one page that the overflow leaves, and its records there do not fit: the second fault in
// it ends the process unreported. Here it has only just entered the dispatcher. No code of the
// program or of the system handles a stack overflow of the program's thread, so seeing it first
// changes nothing else.
long __attribute__((stdcall)) on_first_chance(exception_pointers* pointers) {
  if (pointers->ExceptionRecord->ExceptionCode != fault_code::stack_overflow) {
    return exception_continue_search;
  }
  return enter_filter(pointers);
}

}  // namespace

long on_exception(exception_pointers* pointers) {
  return enter_filter(pointers);
}

void install_first_chance_handler() {
  AddVectoredExceptionHandler(1, on_first_chance);
}

}  // namespace windows

// 64-bit Windows keeps no chain of handlers in the thread's memory: the dispatcher finds them
// from the unwind tables of the code, so a jump out of the filter leaves nothing behind.
std::uintptr_t handler_chain() {
  return 0;
}

void restore_handler_chain(std::uintptr_t) {}

}  // namespace platform
