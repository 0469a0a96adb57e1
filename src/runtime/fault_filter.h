// The last-chance error filter: turns a processor fault into one of the system's errors.
#pragma once

#include "runtime/fault_codes.h"

// Maps the fault to an identity and a message and raises it; never returns.
[[noreturn]] void error_handler(const fault_record& fault);
// Installs error_handler as the handler of every processor fault, at most once.
void install_error_filter();

extern int recurse;
