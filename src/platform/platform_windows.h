// What the Windows platform file (platform_windows.cpp) shares with the file of its processor
// (platform_windows_<processor>.cpp, the row's code): the system's records, declared in the
// natural layout of the processor's ABI, which each processor file checks for its own, and the
// few calls whose code differs between 32-bit and 64-bit Windows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/fault_codes.h"

namespace platform::windows {

using dword = std::uint32_t;

struct exception_record {
  dword ExceptionCode;
  dword ExceptionFlags;
  exception_record* ExceptionRecord;
  void* ExceptionAddress;
  dword NumberParameters;
  std::uintptr_t ExceptionInformation[15];
};

// The context record is the processor's own; only its processor file reads it.
struct exception_pointers {
  exception_record* ExceptionRecord;
  void* ContextRecord;
};

struct memory_basic_information {
  void* BaseAddress;
  void* AllocationBase;
  dword AllocationProtect;
  std::size_t RegionSize;
  dword State;
  dword Protect;
  dword Type;
};

// The process-wide filter's entry, in the processor file: it hands the fault to take_fault, then
// runs run_filter on the fault stack, whose end is fault_stack_end(), and never returns. The
// calling convention is the system's (stdcall on 32-bit Windows; the one convention on 64-bit,
// where the attribute means nothing).
long __attribute__((stdcall)) on_exception(exception_pointers* pointers);

// Installs what the processor's dispatcher needs beside the unhandled-exception filter, if
// anything, for a fault to reach the filter: install_fault_filter's.
void install_first_chance_handler();

// Keeps the fault for the filter (platform_windows.cpp): its code as the processor file read it
// and, for an access violation, the address whose access failed.
void take_fault(const exception_record& record, dword code);
void run_filter();
char* fault_stack_end();

}  // namespace platform::windows
