// The last-chance error filter: turns a processor fault into one of the system's errors.
#pragma once

#include "platform/fault_codes.h"

// Maps the fault to an identity and a message and raises it; never returns.
[[noreturn]] void error_handler(const fault_record& fault);
// Installs error_handler as the handler of every processor fault, at most once.
void install_error_filter();

// The filter's process-wide state. Its value-initialized state, `{}`, is the one the program is
// loaded with.
struct fault_filter_state {
  // 1 while the filter probes the page above a faulting address, 0 otherwise.
  int recurse;
  // Set by install_error_filter. Start-up's own done-flag for that step guards it too; this one
  // keeps the filter installed at most once whoever calls.
  bool filter_installed;
};
extern fault_filter_state fault_filter;
