// The platform seam on 32-bit Windows: processor faults reach a process-wide unhandled-exception
// filter with the fault codes the filter's table is written in. The few Windows functions and
// records needed are declared here, in the layout of the i686 ABI.
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace {

using dword = std::uint32_t;

struct exception_record {
  dword ExceptionCode;
  dword ExceptionFlags;
  exception_record* ExceptionRecord;
  void* ExceptionAddress;
  dword NumberParameters;
  std::uintptr_t ExceptionInformation[15];
};
static_assert(sizeof(void*) == 4, "the records below are laid out for 32-bit Windows");
static_assert(offsetof(exception_record, ExceptionInformation) == 20);
static_assert(sizeof(exception_record) == 80);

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
static_assert(sizeof(memory_basic_information) == 28);

// What a top-level filter answers; the system's filter never gets to answer.
constexpr long exception_continue_search = 0;

constexpr dword mem_commit = 0x1000;
constexpr dword page_noaccess = 0x01;
constexpr dword page_guard = 0x100;
// PAGE_READONLY, PAGE_READWRITE, PAGE_WRITECOPY, PAGE_EXECUTE_READ, PAGE_EXECUTE_READWRITE and
// PAGE_EXECUTE_WRITECOPY; PAGE_EXECUTE alone does not promise reads.
constexpr dword page_readable = 0x02 | 0x04 | 0x08 | 0x20 | 0x40 | 0x80;

using top_level_filter = long(__attribute__((stdcall)) *)(exception_pointers*);

}  // namespace

extern "C" {
__attribute__((dllimport, stdcall)) top_level_filter SetUnhandledExceptionFilter(
    top_level_filter filter);
__attribute__((dllimport, stdcall)) std::size_t VirtualQuery(const void* address,
                                                             memory_basic_information* buffer,
                                                             std::size_t length);
__attribute__((dllimport)) std::size_t _msize(void* block);

// The C start-up's wildcard flag, _CRT_glob: with -1 the command line's wildcard patterns are
// expanded into the arguments. This CRT reads it under the name _dowildcard, and a definition in
// the program replaces the library's default of 0.
int _dowildcard = -1;
}

namespace platform {
namespace {

// The platform's process-wide state; `{}` is the one the program is loaded with.
struct windows_state {
  fault_filter installed_filter;
  // The fault the exception filter hands on to the system's filter, on the fault stack.
  fault_record pending_fault;
};
windows_state windows = {};

// The filter and the report path after it (the run's completion, the report, the C library's
// exit processing) run here. After a stack overflow the filter is entered with less than a page
// of the faulting stack left, too little for that path, and Wine ignores SetThreadStackGuarantee,
// the platform's way to keep more. Untouched, it costs no memory. (Memory, not state.)
alignas(16) char fault_stack[256 * 1024];

void run_filter() {
  windows.installed_filter(windows.pending_fault);
}

// The platform calls this on the faulting thread, with whatever stack is left there. Windows
// itself keeps the stack 4-byte aligned only, so the frame is realigned for the code below.
__attribute__((stdcall, force_align_arg_pointer)) long on_exception(exception_pointers* pointers) {
  const exception_record& record = *pointers->ExceptionRecord;
  windows.pending_fault = {record.ExceptionCode, 0};
  // For an access violation the second parameter is the address whose access failed.
  if (record.ExceptionCode == fault_code::access_violation && record.NumberParameters >= 2) {
    windows.pending_fault.address = record.ExceptionInformation[1];
  }
  // The filter does not return, so the faulting stack is left for good.
  asm volatile(
      "movl %0, %%esp\n\t"
      "call *%1"
      :
      : "r"(fault_stack + sizeof fault_stack), "r"(run_filter)
      : "memory");
  return exception_continue_search;
}

}  // namespace

void process_start() {
  // The C start-up of this toolchain installs a filter of its own; faults get the operating
  // system's default handling instead until the system's filter is installed. A write to a closed
  // pipe already fails as a write here.
  SetUnhandledExceptionFilter(nullptr);
}

void install_fault_filter(fault_filter filter) {
  windows.installed_filter = filter;
  SetUnhandledExceptionFilter(on_exception);
}

bool readable(std::uintptr_t address) {
  // The kernel answers for the page; nothing is read, so nothing can fault.
  memory_basic_information info;
  if (VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) != sizeof info) {
    return false;
  }
  return info.State == mem_commit && (info.Protect & (page_guard | page_noaccess)) == 0 &&
         (info.Protect & page_readable) != 0;
}

std::size_t block_size(void* block) {
  return _msize(block);
}

}  // namespace platform
