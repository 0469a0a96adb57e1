#include "runtime/report.h"

#include "runtime/clib.h"
#include "runtime/errors.h"
#include "runtime/termination.h"

namespace {

// Static, not heap: a refused allocation is itself reported through here.
exception_occurrence reported;

}  // namespace

void to_stderr(std::string_view text) {
  for (char c : text) {
    if (c != '\r') clib::fputc(static_cast<unsigned char>(c), clib::std_err());
  }
}

void unhandled_exception_terminate() {
  reported = current_error;
  try {
    finalize_runtime();
  } catch (const error_raised&) {
    // The completion failed: its own error is the one reported, and the first is dropped.
    unhandled_exception_terminate();
  }
  to_stderr("\n");
  to_stderr("raised ");
  to_stderr(printed_name(*reported.id));
  if (reported.msg_length > 0) {
    to_stderr(" : ");
    to_stderr(message_of(reported));
  }
  to_stderr("\n");
  clib::exit(1);
}
