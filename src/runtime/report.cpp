#include "runtime/report.h"

#include <csignal>

#include "runtime/clib.h"
#include "runtime/errors.h"
#include "runtime/termination.h"

namespace {

// Static, not heap: a refused allocation is itself reported through here.
exception_occurrence reported;

// Set when the report is begun. What enters here after that is a processor fault in writing the
// report or in the C library's exit processing after it: a second report would run into the
// first, and the exit processing may hold a lock it would wait for.
volatile std::sig_atomic_t report_begun = 0;

}  // namespace

void to_stderr(std::string_view text) {
  for (char c : text) {
    if (c != '\r') clib::fputc(static_cast<unsigned char>(c), clib::std_err());
  }
}

void unhandled_exception_terminate() {
  if (report_begun != 0) clib::exit_at_once(1);
  reported = current_error;
  try {
    finalize_runtime();
  } catch (const error_raised&) {
    // The completion failed: its own error is the one reported, and the first is dropped.
    unhandled_exception_terminate();
  }
  report_begun = 1;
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
