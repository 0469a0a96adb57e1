// Start-up: initialize_runtime and the state it keeps.
#pragma once

#include "runtime/termination.h"

// What start-up does for the text channels, which sit above the run-time: the two end-of-run
// entries and the preparation of the three standard channels. The start-up frame names them.
struct channel_steps {
  finalizer controller;  // channels opened while the program runs
  finalizer cleanup;     // the open channels
  void (*prepare)();     // the standard channels
};

// Each step runs at most once.
void initialize_runtime(const channel_steps& channels);

// Recorded at start-up so that no call chain is ever collected.
// Kept for the run-time's structure: nothing in the program reads it.
struct runtime_configuration {
  bool traceback_on_raise;
};

// Start-up's process-wide state. Its value-initialized state, `{}`, is the one the program is
// loaded with: no step done, no arguments saved.
struct start_up_state {
  runtime_configuration configuration;
  // main's arguments, kept for the whole run.
  // Kept for the run-time's structure: nothing in the program reads them.
  int saved_argc;
  char** saved_argv;
  char** saved_envp;
  // One flag per step of initialize_runtime. install_error_filter keeps its own filter-installed
  // flag besides, as the system describes it.
  struct {
    bool configuration_recorded;
    bool filter_installed;
    bool services_set_up;
    bool controller_added;
    bool cleanup_added;
    bool channels_prepared;
  } done;
  // The state of error propagation: the first block the run takes from the heap, and so the
  // allocation that sets the heap budget. Without volatile the store, which nothing reads, would
  // go and the block be lost, not kept.
  // Kept for the run-time's structure: nothing in the program reads it.
  void* volatile propagation_state;
};
extern start_up_state start_up;
