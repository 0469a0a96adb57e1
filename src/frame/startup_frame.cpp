/*
 * Runs a driver inside one handler region: a normal end returns the exit status, an escaped error
 * ends in the report.
 */
#include "frame/startup_frame.h"

#include "platform/float_mode.h"
#include "platform/platform.h"
#include "runtime/errors.h"
#include "runtime/report.h"
#include "runtime/startup.h"
#include "runtime/termination.h"
#include "textout/channel.h"

int run_main(int argc, char** argv, char** envp, program_driver driver) {
  platform::process_start();
  start_up.saved_argc = argc;
  start_up.saved_argv = argv;
  start_up.saved_envp = envp;
  // Set before the region opens, since a raise with no region active goes straight to this path.
  set_unhandled_path(unhandled_exception_terminate);
  // The outermost handler region: every error that escapes ends the run by the report.
  const bool raised = raised_in([driver] {
    platform::init_float();
    initialize_runtime(
        {finalize_channel_controller, close_open_channels, prepare_standard_channels});
    driver();
    // Inside the region, so that an error raised by the completion is reported too.
    finalize_runtime();
  });
  if (raised) unhandled_exception_terminate();
  return termination.exit_status;
}
