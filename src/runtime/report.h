// The unhandled-error path: completes the run, reports the error on standard error, exits with 1.
#pragma once

#include <string_view>

// After an error raised from a processor fault, which may have interrupted the C library
// anywhere, the run ends without the C library's exit processing.
[[noreturn]] void unhandled_exception_terminate();

// Writes text on the C library's stderr byte by byte, carriage returns left out. After a byte
// that the C library refuses, nothing more is written, in this call or a later one: standard
// error shows the report's beginning, never a line with a hole. A report that cannot be written
// has nowhere else to go.
void to_stderr(std::string_view text);
