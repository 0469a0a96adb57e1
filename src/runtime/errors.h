// The error conditions: identities, the one current error, and the ways to raise.
//
// Raising fills `errors.current_error` and leaves the operation in progress with a C++
// exception of type `error_raised`. Only the start-up frame, the end-of-run completion and the
// report path catch it.
#pragma once

#include <string_view>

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

// Where an error raised from a processor fault goes. A fault arrives outside any call chain that
// could carry a C++ exception (a signal frame, the platform's exception dispatcher), so the
// start-up frame names the routine that takes it in the place of a handler.
using fault_path = void (*)();

// The error conditions' process-wide state. Its value-initialized state, `{}`, is the one the
// program is loaded with: no error yet, no fault path.
struct error_state {
  // The one current error: raising fills it, and the start-up frame, the end-of-run completion
  // and the report read it once they have caught what was thrown.
  exception_occurrence current_error;
  fault_path fault_target;
};
extern error_state errors;

// The name a report prints: the first name_length - 1 characters of full_name.
std::string_view printed_name(const exception_data& id);
std::string_view message_of(const exception_occurrence& occurrence);

// What is thrown; the error itself is in errors.current_error.
struct error_raised {};

// Fills errors.current_error with a location message: first, then ":line" when line > 0 and it fits
// whole, then a blank and second when a position remains after the blank.
void set_exception_c_msg(const exception_data& id, const char* first, int line, const char* second);

[[noreturn]] void raise_exception(const exception_data& id, std::string_view message);

void set_fault_path(fault_path path);
[[noreturn]] void raise_from_signal_handler(const exception_data& id, const char* message);
