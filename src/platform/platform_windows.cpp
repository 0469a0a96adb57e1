// The platform seam on Windows, 32-bit and 64-bit alike: processor faults reach a process-wide
// unhandled-exception filter with the fault codes the filter's table is written in. The few
// Windows functions and records needed are declared here (platform_windows.h); what differs
// between the processors (the filter's entry and its stack switch, the chain of handlers, the
// context record) is in platform_windows_<processor>.cpp.
#include "platform/platform_windows.h"

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace {

using platform::windows::dword;
using platform::windows::exception_pointers;
using platform::windows::memory_basic_information;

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
windows_state windows_state = {};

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

}  // namespace

namespace windows {

void take_fault(const exception_record& record, dword code) {
  windows_state.pending_fault = {code, 0};
  // For an access violation the second parameter is the address whose access failed.
  if (code == fault_code::access_violation && record.NumberParameters >= 2) {
    windows_state.pending_fault.address = record.ExceptionInformation[1];
  }
}

// The filter does not return: its raise restores the chain of handlers and jumps to the handler
// region that takes the error, off the fault stack and out of the dispatcher's call. The fault
// path is described once, in platform_posix.cpp.
void run_filter() {
  windows_state.installed_filter(windows_state.pending_fault);
}

char* fault_stack_end() {
  return fault_stack + fault_stack_size;
}

}  // namespace windows

void process_start() {
  // The C start-up of this toolchain installs a filter of its own; faults get the operating
  // system's default handling instead until the system's filter is installed. A write to a closed
  // pipe already fails as a write here.
  SetUnhandledExceptionFilter(nullptr);
}

void install_fault_filter(fault_filter filter) {
  windows_state.installed_filter = filter;
  SetUnhandledExceptionFilter(windows::on_exception);
  windows::install_first_chance_handler();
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
