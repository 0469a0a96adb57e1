// The process entry of the 64-bit Windows program, in place of the toolchain's C start-up (the
// program is linked without it: the row's -nostartfiles). That start-up runs the program inside a
// handler of its own, which the dispatcher finds before the unhandled-exception filter: it answers
// "continue execution" for a misalignment, an invalid handle, an x87 stack fault and an integer
// overflow, so that the faulting instruction runs again and again, and after a stack overflow it
// runs out of the little stack that is left. This entry registers no handler: every fault that the
// program's own code makes reaches the filter, as on 32-bit Windows, and an exception that the
// system raises and handles itself never leaves the system's own frames. It makes the C library's
// calls of the 32-bit start-up, in its order.
#include <cstddef>

extern "C" {
// The C library's record of the start-up's settings: the mode of new allocations, left as it is.
struct startup_info {
  int new_mode;
};

using top_level_filter = void*;
__attribute__((dllimport)) top_level_filter SetUnhandledExceptionFilter(top_level_filter filter);
[[noreturn]] __attribute__((dllimport)) void ExitProcess(unsigned status);
__attribute__((dllimport)) void _fpreset();
__attribute__((dllimport)) int __getmainargs(int* argc, char*** argv, char*** envp, int wildcards,
                                             startup_info* info);
// The C library's environment-vector variable. Its 64-bit library has no __p__environ that
// returns its address: it exports the variable itself, whose address its import is.
extern char*** const library_environ __asm__("__imp__environ");
__attribute__((dllimport)) void __set_app_type(int type);
__attribute__((dllimport)) void _cexit();

// The wildcard flag, defined in platform_windows.cpp.
extern int _dowildcard;

// The program's own copy of the environment vector, which main is given.
char** _environ;

// The C library's atexit, which adds to the exit-time processing that _cexit runs. Its import
// library gives it as an address alone (the toolchain's start-up defines the function over it),
// so the program defines atexit as a call through that address.
using exit_handler = void (*)();
extern int (*const library_atexit)(exit_handler) __asm__("__imp_atexit");
int atexit(exit_handler handler);

// The program's main, by its symbol: C++ names no call of main.
int program_main(int argc, char** argv, char** envp) __asm__("main");

[[noreturn]] void mainCRTStartup();
}

namespace {

constexpr int console_application = 1;
// The file-translation mode, _CRT_fmode, is 0: the C library's text mode stays as it is, and
// nothing is set.

}  // namespace

int atexit(exit_handler handler) {
  return library_atexit(handler);
}

// The static constructors (none) and the destructor runner's atexit are the C library's __main,
// which g++ calls first thing in main on this target.
void mainCRTStartup() {
  SetUnhandledExceptionFilter(nullptr);
  _fpreset();
  int argc = 0;
  char** argv = nullptr;
  startup_info info = {0};
  __getmainargs(&argc, &argv, library_environ, _dowildcard, &info);
  __set_app_type(console_application);
  _environ = *library_environ;
  const int status = program_main(argc, argv, _environ);
  _cexit();
  ExitProcess(static_cast<unsigned>(status));
}
