// The platform seam: the few things that differ between the operating systems the program runs
// on. One implementation file per platform; nothing above this header tests which one it is on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/fault_codes.h"

namespace platform {

// What the C start-up does before main on the original platform: processor faults get the
// operating system's default handling, and a write to a closed pipe or past a file-size limit
// fails as a write instead of ending the process.
void process_start();

// Makes `filter` the handler of every processor fault from now on. The filter does not return.
using fault_filter = void (*)(const fault_record&);
void install_fault_filter(fault_filter filter);

// Whether one byte at `address` can be read. Never faults.
bool readable(std::uintptr_t address);

// The usable size of a block obtained from the C library's malloc.
std::size_t block_size(void* block);

}  // namespace platform
