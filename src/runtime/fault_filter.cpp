#include "runtime/fault_filter.h"

#include <cstdint>

#include "platform/platform.h"
#include "runtime/errors.h"

fault_filter_state fault_filter = {};

namespace {

struct fault_row {
  std::uint32_t code;
  const char* name;  // the platform's name of the code, which is also the message
  const exception_data* id;
};

const fault_row fault_table[] = {
    {fault_code::datatype_misalignment, "EXCEPTION_DATATYPE_MISALIGNMENT", &constraint_error},
    {fault_code::single_step, "EXCEPTION_SINGLE_STEP", &program_error},
    {fault_code::noncontinuable_exception, "EXCEPTION_NONCONTINUABLE_EXCEPTION", &program_error},
    {fault_code::invalid_disposition, "EXCEPTION_INVALID_DISPOSITION", &program_error},
    {fault_code::array_bounds_exceeded, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED", &constraint_error},
    {fault_code::flt_denormal_operand, "EXCEPTION_FLT_DENORMAL_OPERAND", &constraint_error},
    {fault_code::flt_divide_by_zero, "EXCEPTION_FLT_DIVIDE_BY_ZERO", &constraint_error},
    {fault_code::flt_invalid_operation, "EXCEPTION_FLT_INVALID_OPERATION", &constraint_error},
    {fault_code::flt_overflow, "EXCEPTION_FLT_OVERFLOW", &constraint_error},
    {fault_code::flt_stack_check, "EXCEPTION_FLT_STACK_CHECK", &program_error},
    {fault_code::flt_underflow, "EXCEPTION_FLT_UNDERFLOW", &constraint_error},
    {fault_code::int_divide_by_zero, "EXCEPTION_INT_DIVIDE_BY_ZERO", &constraint_error},
    {fault_code::int_overflow, "EXCEPTION_INT_OVERFLOW", &constraint_error},
    {fault_code::priv_instruction, "EXCEPTION_PRIV_INSTRUCTION", &program_error},
    {fault_code::stack_overflow, "EXCEPTION_STACK_OVERFLOW", &storage_error},
};

[[noreturn]] void raise_fault(const exception_data& id, const char* message) {
  // Cleared before the raise because control does not come back here: a marker left at 1 would
  // make the next access violation a program_error without a probe.
  fault_filter.recurse = 0;
  raise_from_signal_handler(id, message);
}

// An access violation just below readable memory (just above it where the stack grows up) is taken
// for a stack overflow; anything else is an erroneous access. The probe looks one page of the
// machine's own size toward the stack: from anywhere in the page beyond the stack's end, that
// lands in the stack.
[[noreturn]] void access_violation(std::uintptr_t address) {
  if (address % 4 != 0 || fault_filter.recurse != 0) {
    raise_fault(program_error, "EXCEPTION_ACCESS_VIOLATION");
  }
  fault_filter.recurse = 1;
  // The probe cannot fault, so the filter is never entered again on its account.
  const std::uintptr_t page = platform::page_size();
  if (!platform::readable(platform::stack_grows_up ? address - page : address + page)) {
    raise_fault(program_error, "EXCEPTION_ACCESS_VIOLATION");
  }
  raise_fault(storage_error, "stack overflow (or erroneous memory access)");
}

}  // namespace

void error_handler(const fault_record& fault) {
  // Handled ahead of the table, which has no row for this code, since the error depends on the
  // address.
  if (fault.code == fault_code::access_violation) access_violation(fault.address);
  for (const fault_row& row : fault_table) {
    if (row.code == fault.code) raise_fault(*row.id, row.name);
  }
  // Reached by codes without a row, such as breakpoint or illegal_instruction.
  raise_fault(program_error, "unhandled signal");
}

void install_error_filter() {
  if (fault_filter.filter_installed) return;
  platform::install_fault_filter(error_handler);
  fault_filter.filter_installed = true;
}
