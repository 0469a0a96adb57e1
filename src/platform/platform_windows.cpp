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

// The filter runs here, until its raise jumps back to the stack of the handler region that takes
// the error, where the report path runs. After a stack overflow the filter is entered with less
// than a page of the faulting stack left, too little even for the filter, and Wine ignores
// SetThreadStackGuarantee, the platform's way to keep more. Untouched, it costs no memory, and it
// takes no room in the file: it is reserved in a section of the uninitialized kind ("b"), which
// g++ does not give a zeroed array of its own under -fdata-sections (it puts it in .data, bytes
// and all). (Memory, not state.)
constexpr std::size_t fault_stack_size = 64 * 1024;
static_assert(fault_stack_size == 65536, "the assembly below reserves 65536 bytes");
__asm__(
    ".section .bss$fault_stack,\"bw\"\n"
    ".balign 16\n"
    "aleatab_windows_fault_stack:\n"
    ".space 65536\n"
    // This assembler keeps no stack of sections: back to the code, where the compiler takes
    // itself to be.
    ".text\n");
extern "C" char fault_stack[] __asm__("aleatab_windows_fault_stack");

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
  // The filter does not return: its raise restores the chain of exception-registration records
  // and jumps to the handler region that takes the error, off this stack and out of the
  // dispatcher's call. The fault path is described once, in platform_posix.cpp.
  asm volatile(
      "movl %0, %%esp\n\t"
      "call *%1"
      :
      : "r"(fault_stack + fault_stack_size), "r"(run_filter)
      : "memory");
  return exception_continue_search;
}

}  // namespace

// The chain of exception-registration records at fs:[0]. The program's own code registers none
// (it is built without exceptions), so the chain a handler region finds on entry is the C
// start-up's. When the filter runs, the dispatcher has pushed records of its own on the faulting
// stack, which the raise's jump abandons: left at fs:[0], a later fault would be dispatched over
// a chain of dead records and end the process unreported.
std::uintptr_t handler_chain() {
  std::uintptr_t chain;
  asm volatile("movl %%fs:0, %0" : "=r"(chain));
  return chain;
}

void restore_handler_chain(std::uintptr_t chain) {
  asm volatile("movl %0, %%fs:0" : : "r"(chain) : "memory");
}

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

// The probe's page is 4 KiB on this platform, as on every processor it runs on.
std::size_t page_size() {
  return 4096;
}

std::size_t block_size(void* block) {
  return _msize(block);
}

}  // namespace platform
