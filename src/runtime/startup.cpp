/*
 * Brings the run-time up in a fixed order, each step guarded by its flag in start_up, so a
 * repeated call does only what is still undone. A flag is set after its step returns, so a step
 * that raises stays marked undone.
 */
#include "runtime/startup.h"

#include "runtime/allocator.h"
#include "runtime/fault_filter.h"
#include "runtime/termination.h"

start_up_state start_up = {};

namespace {

constexpr unsigned propagation_state_size = 24;

}  // namespace

void initialize_runtime(const channel_steps& channels) {
  start_up_state& s = start_up;
  if (!s.done.configuration_recorded) {
    s.configuration = {.traceback_on_raise = false};
    s.done.configuration_recorded = true;
  }
  if (!s.done.filter_installed) {
    install_error_filter();
    s.done.filter_installed = true;
  }
  if (!s.done.services_set_up) {
    s.propagation_state = allocate(propagation_state_size);
    termination.end_of_run_hook = finalize_end_of_run_list;
    s.done.services_set_up = true;
  }
  if (!s.done.controller_added) {
    // Added before the clean-up because the list is finalized last in, first out: the clean-up
    // runs first, then the controller.
    add_to_end_of_run_list(channels.controller);
    s.done.controller_added = true;
  }
  if (!s.done.cleanup_added) {
    add_to_end_of_run_list(channels.cleanup);
    s.done.cleanup_added = true;
  }
  if (!s.done.channels_prepared) {
    channels.prepare();
    s.done.channels_prepared = true;
  }
}
