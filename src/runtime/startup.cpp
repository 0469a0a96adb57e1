#include "runtime/startup.h"

#include "runtime/allocator.h"
#include "runtime/errors.h"
#include "runtime/fault_filter.h"
#include "runtime/platform.h"
#include "runtime/report.h"
#include "runtime/termination.h"
#include "textout/channel.h"

runtime_configuration configuration = {true};
int saved_argc = 0;
char** saved_argv = nullptr;
char** saved_envp = nullptr;

namespace {

struct {
  bool configuration_recorded;
  bool filter_installed;
  bool services_set_up;
  bool controller_added;
  bool cleanup_added;
  bool channels_prepared;
} done = {};

// The state of error propagation: the first block the run takes from the heap, and so the
// allocation that sets the heap budget.
constexpr unsigned propagation_state_size = 24;
// Nothing reads it, so without volatile the store goes and the block is lost, not kept.
void* volatile propagation_state = nullptr;

// Channels opened while the program runs would be closed here; this program opens none.
void finalize_channel_controller() {}

}  // namespace

void initialize_runtime() {
  if (!done.configuration_recorded) {
    configuration = {false};
    done.configuration_recorded = true;
  }
  if (!done.filter_installed) {
    install_error_filter();
    done.filter_installed = true;
  }
  if (!done.services_set_up) {
    propagation_state = allocate(propagation_state_size);
    end_of_run_hook = finalize_end_of_run_list;
    done.services_set_up = true;
  }
  if (!done.controller_added) {
    add_to_end_of_run_list(finalize_channel_controller);
    done.controller_added = true;
  }
  if (!done.cleanup_added) {
    add_to_end_of_run_list(close_open_channels);
    done.cleanup_added = true;
  }
  if (!done.channels_prepared) {
    prepare_standard_channels();
    done.channels_prepared = true;
  }
}

int run_main(int argc, char** argv, char** envp, program_driver driver) {
  platform::process_start();
  saved_argc = argc;
  saved_argv = argv;
  saved_envp = envp;
  set_fault_path(unhandled_exception_terminate);
  try {
    platform::init_float();
    initialize_runtime();
    driver();
    finalize_runtime();
  } catch (const error_raised&) {
    unhandled_exception_terminate();
  }
  return exit_status;
}
