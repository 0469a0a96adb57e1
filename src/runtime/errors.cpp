#include "runtime/errors.h"

#include <algorithm>

#include "clib/clib.h"
#include "platform/platform.h"

namespace {

template <std::size_t N>
constexpr exception_data identity(const char (&name)[N]) {
  return {name, static_cast<int>(N)};
}

void append(exception_occurrence& e, char c) {
  e.msg[e.msg_length++] = c;
}

// Resumes at the innermost region, which leaves the chain; with none active, the unhandled path.
[[noreturn]] void propagate() {
  handler_region* const region = errors.innermost;
  if (region == nullptr) {
    if (errors.unhandled != nullptr) errors.unhandled();
    // No frame handles errors yet: nothing could report this one.
    clib::abort();
  }
  errors.innermost = region->outer;
  platform::restore_handler_chain(region->platform_chain);
  __builtin_longjmp(region->resume, 1);
}

}  // namespace

const exception_data constraint_error = identity("CONSTRAINT_ERROR");
const exception_data program_error = identity("PROGRAM_ERROR");
const exception_data storage_error = identity("STORAGE_ERROR");
const exception_data device_error = identity("ADA.IO_EXCEPTIONS.DEVICE_ERROR");
const exception_data status_error = identity("ADA.IO_EXCEPTIONS.STATUS_ERROR");
const exception_data mode_error = identity("ADA.IO_EXCEPTIONS.MODE_ERROR");
const exception_data layout_error = identity("ADA.IO_EXCEPTIONS.LAYOUT_ERROR");

error_state errors = {};

std::string_view printed_name(const exception_data& id) {
  return {id.full_name, static_cast<std::size_t>(id.name_length - 1)};
}

std::string_view message_of(const exception_occurrence& occurrence) {
  return {occurrence.msg, static_cast<std::size_t>(occurrence.msg_length)};
}

void set_exception_c_msg(const exception_data& id, const char* first, int line,
                         const char* second) {
  exception_occurrence& e = errors.current_error;
  e.id = &id;
  e.msg_length = 0;
  for (const char* c = first; *c != '\0' && e.msg_length < max_message_length; ++c) append(e, *c);

  if (line > 0) {
    char digits[10];
    int k = 0;
    for (int rest = line; rest > 0; rest /= 10) digits[k++] = static_cast<char>('0' + rest % 10);
    // The line goes in whole or not at all.
    if (e.msg_length <= max_message_length - (k + 1)) {
      append(e, ':');
      while (k > 0) append(e, digits[--k]);
    }
  }

  // The blank is only worth writing when at least one character of the text can follow it.
  if (second != nullptr && e.msg_length + 1 <= max_message_length - 1) {
    append(e, ' ');
    for (const char* c = second; *c != '\0' && e.msg_length < max_message_length; ++c)
      append(e, *c);
  }
}

void raise_exception(const exception_data& id, std::string_view message) {
  exception_occurrence& e = errors.current_error;
  e.id = &id;
  e.msg_length = static_cast<int>(std::min<std::size_t>(message.size(), max_message_length));
  std::copy_n(message.data(), e.msg_length, e.msg);
  propagate();
}

void raise_current_error() {
  propagate();
}

void set_unhandled_path(unhandled_path path) {
  errors.unhandled = path;
}

// The jump leaves the fault handler's frame and, where the handler ran on a stack of its own,
// that stack too: the error propagates from the point of the fault, on the stack of the region
// that takes it. The handler gives back the signal mask of the code it interrupted before it
// calls the filter, so the jump leaves that mask in force, and with it the fault signals
// deliverable: the run changes its mask only in its set-up, where it unblocks them, so it is the
// mask the region's code ran with.
void raise_from_signal_handler(const exception_data& id, const char* message) {
  set_exception_c_msg(id, message, 0, nullptr);
  errors.fault_raised = 1;
  propagate();
}

bool raised_in(void (*body)(void*), void* context) {
  handler_region region;
  region.outer = errors.innermost;
  region.platform_chain = platform::handler_chain();
  if (__builtin_setjmp(region.resume) != 0) return true;
  errors.innermost = &region;
  body(context);
  errors.innermost = region.outer;
  return false;
}
