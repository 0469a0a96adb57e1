#include "runtime/termination.h"

#include <initializer_list>
#include <string_view>

#include "runtime/errors.h"

finalizer end_of_run_hook = nullptr;
bool runtime_finalized = false;
std::int32_t exit_status = 0;

namespace {

constexpr int end_of_run_capacity = 8;
finalizer end_of_run_list[end_of_run_capacity];
int end_of_run_count = 0;

}  // namespace

void add_to_end_of_run_list(finalizer entry) {
  if (end_of_run_count == end_of_run_capacity) {
    raise_exception(program_error, "end-of-run list full");
  }
  end_of_run_list[end_of_run_count++] = entry;
}

void finalize_end_of_run_list() {
  bool failed = false;
  exception_occurrence first = {};
  while (end_of_run_count > 0) {
    const finalizer entry = end_of_run_list[--end_of_run_count];
    try {
      entry();
    } catch (const error_raised&) {
      // The entry stops where its error arose; the rest are still finalized, and only the first
      // error is kept.
      if (!failed) first = current_error;
      failed = true;
    }
  }
  if (!failed) return;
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
  if (runtime_finalized) return;
  runtime_finalized = true;
  if (end_of_run_hook != nullptr) end_of_run_hook();
}

void set_exit_status(std::int32_t status) {
  exit_status = status;
}
