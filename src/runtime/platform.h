// The platform seam: the few things that differ between the operating systems the program runs
// on. One implementation file per platform; nothing above this header tests which one it is on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/fault_codes.h"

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

// The floating-point reset, one file per processor. On x86 the x87's finit: control word 0x037F,
// extended precision, round to nearest, all exceptions masked. On aarch64 the FPCR at 0: round to
// nearest, subnormals kept, every trap off. Elsewhere the C library's default environment: round
// to nearest, every trap off, every flag clear.
void init_float();
// The processor's floating-point control register: the x87 control word, aarch64's FPCR;
// elsewhere a word of the generic processor file's own that holds the rounding direction.
std::uint32_t float_control_word();
void set_float_control_word(std::uint32_t word);

}  // namespace platform
