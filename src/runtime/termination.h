// The end of a run: the end-of-run list and finalize_runtime, which does its work at most once.
#pragma once

#include <cstdint>

using finalizer = void (*)();

inline constexpr int end_of_run_capacity = 8;

// The process-wide state of the end of a run. Its value-initialized state, `{}`, is the one the
// program is loaded with: nothing on the list, no hook, not finalized, status 0.
struct termination_state {
  finalizer end_of_run_list[end_of_run_capacity];
  int end_of_run_count;
  // What finalize_runtime calls; nothing until start-up sets it to finalize_end_of_run_list.
  finalizer end_of_run_hook;
  bool runtime_finalized;
  // What main returns; only set_exit_status changes it.
  std::int32_t exit_status;
};
extern termination_state termination;

// Adds an entry to the end-of-run list; the most recently added is finalized first.
void add_to_end_of_run_list(finalizer entry);
void finalize_end_of_run_list();

void finalize_runtime();

// Kept for the run-time's structure: nothing in the program calls it.
void set_exit_status(std::int32_t status);
