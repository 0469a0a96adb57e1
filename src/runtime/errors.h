// The error conditions: identities, the one current error, and the ways to raise.
//
// Raising fills `errors.current_error` and resumes at the innermost active handler region: the
// run-time's own chain of handlers, one region for each of the start-up frame, each entry of the
// end-of-run completion and the report path's own completion. Leaving a region, normally or by
// a raise, takes it off the chain; with no region active the error goes to the unhandled path.
// No C++ exception is thrown: the product has no unwinder.
#pragma once

#include <csignal>
#include <cstdint>
#include <string_view>
#include <type_traits>

struct exception_data {
  const char* full_name;  // upper-case expanded name, NUL-terminated
  int name_length;        // characters of full_name, the NUL included
};

extern const exception_data constraint_error;
extern const exception_data program_error;
extern const exception_data storage_error;
extern const exception_data device_error;
extern const exception_data status_error;
extern const exception_data mode_error;
extern const exception_data layout_error;

inline constexpr int max_message_length = 200;

struct exception_occurrence {
  const exception_data* id;
  int msg_length;
  char msg[max_message_length];
};

// An active handler: where a raise inside it resumes. It lives in the frame of raised_in, which
// entered it, and is on the chain exactly while that frame runs its body.
struct handler_region {
  // __builtin_setjmp's buffer: the frame, the resume address and the stack pointer, nothing
  // else. The signal mask is not saved, which would cost a system call at every entry, and needs
  // no saving: the fault handler leaves it as the interrupted code had it.
  void* resume[5];
  // The platform's own chain of exception handlers as the region found it (platform.h).
  std::uintptr_t platform_chain;
  handler_region* outer;
};

// What takes an error that no region handles: the report path, which the start-up frame names
// (it sits above this file).
using unhandled_path = void (*)();

// The error conditions' process-wide state. Its value-initialized state, `{}`, is the one the
// program is loaded with: no error yet, no handler active, no unhandled path.
struct error_state {
  // The one current error: raising fills it, and the handler that the raise resumes reads it.
  exception_occurrence current_error;
  // The innermost active handler region; the fault handler reads it too.
  handler_region* volatile innermost;
  unhandled_path unhandled;
  // Set when an error was raised from a processor fault, which may have interrupted the C library
  // in the middle of its own state: the end of the run then leaves out the exit processing.
  volatile std::sig_atomic_t fault_raised;
};
extern error_state errors;

// The name a report prints: the first name_length - 1 characters of full_name.
std::string_view printed_name(const exception_data& id);
std::string_view message_of(const exception_occurrence& occurrence);

// Fills errors.current_error with a location message: first, then ":line" when line > 0 and it fits
// whole, then a blank and second when a position remains after the blank.
void set_exception_c_msg(const exception_data& id, const char* first, int line, const char* second);

[[noreturn]] void raise_exception(const exception_data& id, std::string_view message);
// Raises errors.current_error as it has been filled.
[[noreturn]] void raise_current_error();

void set_unhandled_path(unhandled_path path);
[[noreturn]] void raise_from_signal_handler(const exception_data& id, const char* message);

// Runs body(context) inside a new innermost handler region. True when an error raised inside it
// resumed here (the error is in errors.current_error), false when the body returned. Either way
// the region is off the chain when this returns.
bool raised_in(void (*body)(void*), void* context);

template <typename F>
bool raised_in(F&& body) {
  // A pointer to the callable, function or object, and the address of that pointer for context.
  using target = std::add_pointer_t<std::remove_reference_t<F>>;
  target callable = &body;
  return raised_in([](void* t) { (**static_cast<target*>(t))(); }, &callable);
}
