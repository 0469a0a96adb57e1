/*
 * Turns a failed run-time check into a raised error. Each numbered entry point passes its number
 * to one shared function, which looks up the identity and text in the table, records them with the
 * caller's file and line, and raises.
 */
#include "runtime/checks.h"

#include "runtime/errors.h"

// A row's position is its check number, so inserting or reordering rows changes what the existing
// entry points raise. Nothing checks the index at run time.
const check_kind check_kinds[check_kind_count] = {
    {&constraint_error, "access check failed"},
    {&constraint_error, "access parameter is null"},
    {&constraint_error, "discriminant check failed"},
    {&constraint_error, "divide by zero"},
    {&constraint_error, "explicit raise"},
    {&constraint_error, "index check failed"},
    {&constraint_error, "invalid data"},
    {&constraint_error, "length check failed"},
    {&constraint_error, "overflow check failed"},
    {&constraint_error, "partition check failed"},
    {&constraint_error, "range check failed"},
    {&constraint_error, "tag check failed"},
    {&program_error, "access before elaboration"},
    {&program_error, "accessibility check failed"},
    {&program_error, "all guards closed"},
    {&program_error, "explicit raise"},
    {&program_error, "finalize raised exception"},
    {&program_error, "invalid data"},
    {&program_error, "misaligned address value"},
    {&program_error, "missing return"},
    {&program_error, "potentially blocking operation"},
    {&program_error, "stubbed subprogram called"},
    {&program_error, "unchecked union restriction"},
    {&storage_error, "empty storage pool"},
    {&storage_error, "explicit raise"},
    {&storage_error, "infinite recursion"},
    {&storage_error, "object too large"},
    {&storage_error, "restriction violation"},
};

namespace {

[[noreturn]] void raise_check(int kind, const char* file, int line) {
  // The message is set first because the raise takes no arguments and relies on what was recorded.
  set_exception_c_msg(*check_kinds[kind].id, file, line, check_kinds[kind].text);
  raise_current_error();
}

}  // namespace

// 1nn - 100 reads the two digits as a decimal number, 08 and 09 included.
#define ALEATAB_DEFINE_RCHECK(n)                \
  void rcheck_##n(const char* file, int line) { \
    raise_check(1##n - 100, file, line);        \
  }
// X(08), for example, defines rcheck_08, which passes 108 - 100 = 8 and raises constraint_error
// with "overflow check failed".
ALEATAB_CHECK_KINDS(ALEATAB_DEFINE_RCHECK)
#undef ALEATAB_DEFINE_RCHECK
