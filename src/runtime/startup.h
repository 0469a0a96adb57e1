// The start-up frame: everything from main's entry to the call of the program's driver, and from
// its return to the exit status.
#pragma once

using program_driver = void (*)();

// main's whole work: keeps the arguments, resets the floating-point unit, initializes the
// run-time, calls the driver, completes the run and returns exit_status. An error that escapes
// ends the process through the failure report instead.
int run_main(int argc, char** argv, char** envp, program_driver driver);

// Each step runs at most once.
void initialize_runtime();

// Recorded at start-up; no part of the system consults them, and no call chain is ever recorded.
struct runtime_configuration {
  bool traceback_on_raise;
};
extern runtime_configuration configuration;

// main's arguments, kept for the whole run and never read.
extern int saved_argc;
extern char** saved_argv;
extern char** saved_envp;
