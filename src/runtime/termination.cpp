/*
 * Keeps finalizers on a fixed-size stack and runs them when the run ends. finalize_runtime calls
 * the hook; finalize_end_of_run_list, once installed there, empties the stack and only then
 * raises, at most one error for the whole pass.
 */
#include "runtime/termination.h"

#include <initializer_list>
#include <string_view>

#include "runtime/errors.h"

termination_state termination = {};

void add_to_end_of_run_list(finalizer entry) {
  termination_state& t = termination;
  if (t.end_of_run_count == end_of_run_capacity) {
    raise_exception(program_error, "end-of-run list full");
  }
  t.end_of_run_list[t.end_of_run_count++] = entry;
}

void finalize_end_of_run_list() {
  termination_state& t = termination;
  exception_occurrence first = {};  // no identity: nothing failed
  while (t.end_of_run_count > 0) {
    // The count drops before the entry runs, so a failing entry is not run again, and one added
    // meanwhile is taken by this same loop.
    const finalizer entry = t.end_of_run_list[--t.end_of_run_count];
    // The entry stops where its error arose, a processor fault's included; the rest are still
    // finalized, and only the first error is kept.
    if (raised_in(entry) && first.id == nullptr) first = errors.current_error;
  }
  if (first.id == nullptr) return;
  if (first.msg_length > 0) raise_exception(program_error, message_of(first));
  char message[max_message_length];
  int length = 0;
  for (std::string_view piece : {std::string_view("exception "), printed_name(*first.id),
                                 std::string_view(" raised during finalization")}) {
    for (char c : piece) {
      if (length < max_message_length) message[length++] = c;
    }
  }
  raise_exception(program_error, {message, static_cast<std::size_t>(length)});
}

void finalize_runtime() {
  termination_state& t = termination;
  if (t.runtime_finalized) return;
  // Set before the hook runs, so that after a hook that raises, a later call returns at once.
  t.runtime_finalized = true;
  if (t.end_of_run_hook != nullptr) t.end_of_run_hook();
}

void set_exit_status(std::int32_t status) {
  termination.exit_status = status;
}
