#include "runtime/report.h"

#include <csignal>

#include "clib/clib.h"
#include "runtime/errors.h"
#include "runtime/termination.h"

namespace {

// The report's process-wide state; `{}` is the one the program is loaded with. The report path
// runs inside a fault's signal handler too: its flags are of the type such a handler may write.
struct report_state {
  // Static, not heap: a refused allocation is itself reported through here.
  exception_occurrence reported;
  // Set when the report is begun. What enters here after that is a processor fault in writing the
  // report or in the C library's exit processing after it: a second report would run into the
  // first, and the exit processing may hold a lock it would wait for.
  volatile std::sig_atomic_t report_begun;
  // Set when the report path is entered from a processor fault, which may have stopped any code
  // at any instruction: the C library in the middle of a stream, the heap or a lock, the unwinder
  // in the middle of its first look-up of the frame tables.
  volatile std::sig_atomic_t fault_interrupted;
};
report_state report = {};

}  // namespace

void to_stderr(std::string_view text) {
  // Once a byte is refused (standard error full, or non-blocking and not drained yet), none after
  // it is written, by this call or a later one: a byte that a later write let through would leave
  // a hole in the line. What standard error shows is then the report's beginning.
  static volatile std::sig_atomic_t refused = 0;
  for (char c : text) {
    if (refused != 0) return;
    if (c != '\r' && clib::fputc(static_cast<unsigned char>(c), clib::std_err()) == EOF) {
      refused = 1;
    }
  }
}

void unhandled_exception_terminate() {
  report_state& r = report;
  if (r.report_begun != 0) clib::exit_at_once(1);
  r.reported = errors.current_error;
  try {
    finalize_runtime();
  } catch (const error_raised&) {
    // The completion failed: its own error is the one reported, and the first is dropped.
    unhandled_exception_terminate();
  }
  r.report_begun = 1;
  to_stderr("\n");
  to_stderr("raised ");
  to_stderr(printed_name(*r.reported.id));
  if (r.reported.msg_length > 0) {
    to_stderr(" : ");
    to_stderr(message_of(r.reported));
  }
  to_stderr("\n");
  // After a fault, the end of the run relies on nothing but the kernel: the C library's exit-time
  // handlers (the unwinder's registry of frame tables among them) may find the state that the
  // fault interrupted, and abort or wait for a lock. Nothing of the run is lost by leaving them
  // out: standard output and standard error are unbuffered, so no byte is pending in them, and
  // this system registers no exit-time handler of its own. Without a fault nothing was
  // interrupted, and the exit processing runs as at the end of a normal run.
  if (r.fault_interrupted != 0) clib::exit_at_once(1);
  clib::exit(1);
}

void unhandled_fault_terminate() {
  report.fault_interrupted = 1;
  unhandled_exception_terminate();
}
