// The start-up frame: main's whole work, and the one place that wires the run-time, the text
// channels and a program's driver together.
#pragma once

using program_driver = void (*)();

// Keeps the arguments, resets the floating-point unit, initializes the run-time and the standard
// channels, calls the driver, completes the run and returns exit_status. An error that escapes
// ends the process through the failure report instead.
int run_main(int argc, char** argv, char** envp, program_driver driver);
