// The end of a run: the end-of-run list and finalize_runtime, which does its work at most once.
#pragma once

#include <cstdint>

using finalizer = void (*)();

// Adds an entry to the end-of-run list; the most recently added is finalized first.
void add_to_end_of_run_list(finalizer entry);

// The hook finalize_runtime calls; it does nothing until start-up sets it to the finalization of
// the end-of-run list.
extern finalizer end_of_run_hook;
void finalize_end_of_run_list();

extern bool runtime_finalized;
void finalize_runtime();

extern std::int32_t exit_status;
void set_exit_status(std::int32_t status);
