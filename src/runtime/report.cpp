#include "runtime/report.h"

#include <csignal>

#include "clib/clib.h"
#include "runtime/errors.h"
#include "runtime/termination.h"

namespace {

// The report's process-wide state; `{}` is the one the program is loaded with. A fault that ends
// the run at once may enter here from its signal handler: the flags are of the type such a
// handler may read.
struct report_state {
  // Static, not heap: a refused allocation is itself reported through here.
  exception_occurrence reported;
  // Set when the report is begun. What enters here after that is a processor fault in writing the
  // report or in the C library's exit processing after it (no handler region is active by then):
  // a second report would run into the first, and the exit processing may hold a lock it would
  // wait for.
  volatile std::sig_atomic_t report_begun;
  // Set when standard error refuses a byte (full, or non-blocking and not drained yet): none after
  // it is written, by that call of to_stderr or a later one, as a byte that a later write let
  // through would leave a hole in the line. What standard error shows is the report's beginning.
  volatile std::sig_atomic_t stderr_refused;
};
report_state report = {};

}  // namespace

void to_stderr(std::string_view text) {
  for (char c : text) {
    if (report.stderr_refused != 0) return;
    if (c != '\r' && clib::fputc(static_cast<unsigned char>(c), clib::std_err()) == EOF) {
      report.stderr_refused = 1;
    }
  }
}

void unhandled_exception_terminate() {
  report_state& r = report;
  if (r.report_begun != 0) clib::exit_at_once(1);
  r.reported = errors.current_error;
  // The completion failed: its own error is the one reported, and the first is dropped.
  if (raised_in([] { finalize_runtime(); })) unhandled_exception_terminate();
  r.report_begun = 1;
  to_stderr("\n");
  to_stderr("raised ");
  to_stderr(printed_name(*r.reported.id));
  if (r.reported.msg_length > 0) {
    to_stderr(" : ");
    to_stderr(message_of(r.reported));
  }
  to_stderr("\n");
  // After a fault, the end of the run relies on nothing but the kernel. The fault may have
  // stopped the C library at any instruction, in the middle of a stream, of the heap or of its
  // list of exit-time handlers, and the exit processing would walk that state: run the handlers,
  // flush and close the streams, and so abort, fault again or wait for a lock. Nothing of the run
  // is lost by leaving it out: standard output and standard error are unbuffered, so no byte is
  // pending in them, and this system registers no exit-time handler of its own. Without a fault
  // nothing was interrupted, and the exit processing runs as at the end of a normal run.
  if (errors.fault_raised != 0) clib::exit_at_once(1);
  clib::exit(1);
}
