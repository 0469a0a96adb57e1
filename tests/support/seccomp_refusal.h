// A sandbox of the kind container profiles set up: a seccomp filter that answers chosen system
// calls with EPERM, for the process that installs it and every program it executes.
#pragma once

#include <string>
#include <vector>

// Installs the filter in the calling process. Calls by name: "getpid", "gettid", "tgkill",
// "tkill", "pipe", "pipe2", "process_vm_readv", and the heap's "mmap", "mmap2" and "brk" (those
// the processor has). False when a name is unknown or the kernel refuses the filter.
bool refuse_calls(const std::vector<std::string>& names);

// Whether programs started by the tests can be sandboxed so: not under an emulator, whose own
// system calls a filter would meet in the program's place.
bool can_refuse_calls();
