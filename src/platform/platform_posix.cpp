// The platform seam on Linux: processor faults arrive as signals, which are translated here, by
// the processor's own table (processor.h), into the fault codes of the system's original platform.
//
// The fault path starts here, and runs so. A fault signal reaches on_fault on the fault stack,
// with every fault signal blocked. on_fault first tells whose the signal is: the program's own
// only when the kernel delivered it for an instruction (a fault code of its own, above 0), or
// when the program raised it through raise_fault_signal, which records the raise before making
// it. Anything else (kill, sigqueue, tgkill, pidfd_send_signal, from any process-id namespace,
// with or without the sender the kernel had room to record, with a forged one) is another's, and
// ends the program by that signal's default action while the fault signals are still blocked: a
// storm of it nests no frame on the fault stack. For its own fault the handler gives back the
// signal mask of the code it interrupted (the one system call each fault taken adds), translates
// the fault and calls the filter (error_handler, runtime/fault_filter.cpp), which maps it to an
// error and raises it with raise_from_signal_handler: the raise jumps out of the handler to the
// innermost handler region of the run-time's chain (runtime/errors.h), on that region's own
// stack, and the handler is gone, the interrupted code's mask in force. The region's handler runs
// the rest as it does for any raised error: the end-of-run completion's own rule, or the report
// path (unhandled_exception_terminate: completion, report, end of the run, without the C
// library's exit processing after a fault). Four guards stop the re-entries that a fault inside
// this path would make, each where its re-entry arrives: the probe's flag (`posix.probing`, here)
// sends a fault of the probe's own read back to the probe instead of to the filter; the count of
// faults taken (`posix.faults_taken`, here) ends the run at once with status 1 when faults recur
// in their own handling before any raise leaves the handler; the filter's `recurse` turns a fault
// while the filter probes the page above an address into an access violation; and the report's
// begun flag (report.cpp) ends the run at once with status 1 when a fault arrives while the
// report is written or in the exit processing after it, where no region is active and the raise
// goes straight to the report path.
#include <fcntl.h>
#include <malloc.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <span>

#include "platform/fault_stack.h"
#include "platform/platform.h"
#include "platform/processor.h"
#include "platform/signal_setup.h"

namespace platform {
namespace {

constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
constexpr std::uint32_t no_counterpart = 0;
// Through a volatile, so that the compiler sees no null pointer to replace with a trap of its own.
// (Not state: a constant the compiler may not see through.)
volatile std::uintptr_t unmapped_address = 0;

// A fault on purpose, which a sanitized build must not stop before the processor does.
__attribute__((no_sanitize("address", "undefined"))) void read_unmapped_page() {
  static_cast<void>(*reinterpret_cast<const volatile char*>(unmapped_address));
}

// A run takes three faults at most: the first, one in the completion (whose error is reported
// instead), one in the report or the exit processing (which ends the run at once). Each leaves
// the handler by the raise's jump; more means a fault that recurs in its own handling, before
// the jump, which would nest until the fault stack ran over: the run ends at once with status 1
// instead, as the report path ends it.
constexpr int max_faults_taken = 3;

// The platform's process-wide state; `{}` is the one the program is loaded with. The fault
// handler reads it too; `probing` is written around a read that may fault into that handler, so
// it is of the type a signal handler may share.
struct posix_state {
  fault_filter installed_filter;
  int faults_taken;
  // The probe that needs nothing a sandbox can take away: the byte is read, and a fault of that
  // read comes back to the handler, which the fault signals reach again once the handler has
  // given back the interrupted code's mask, and which returns to the probe instead of taking it for
  // a fault of the program. Only when SIGSEGV and SIGBUS both reach the handler; otherwise the
  // probes through the kernel answer.
  bool probe_by_reading;
  volatile std::sig_atomic_t probing;
  sigjmp_buf probe_recovery;
  // The fault signal that raise_fault_signal is raising, until the handler takes it; 0 otherwise.
  // The kernel's record of a sender cannot tell the program's own raise: at the pending-signal
  // limit it records none, from an ancestor's process-id namespace the sender has no id here, and
  // another process may give any id it likes.
  volatile std::sig_atomic_t raising;
};
posix_state posix = {};

// Not instrumented: the byte may lie in what a sanitizer keeps for itself, such as a redzone of
// the stack.
[[gnu::no_sanitize_address]] bool readable_by_reading(std::uintptr_t address) {
  // The signal mask is left alone: by the time the filter probes, the handler has given back the
  // mask of the code it interrupted, and a fault of the read reaches the handler again.
  if (sigsetjmp(posix.probe_recovery, 0) != 0) {
    posix.probing = 0;
    return false;
  }
  posix.probing = 1;
  static_cast<void>(*reinterpret_cast<const volatile char*>(address));
  posix.probing = 0;
  return true;
}

bool readable_through_pipe(std::uintptr_t address) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  // The kernel reads the byte for us and answers EFAULT instead of raising a fault.
  const bool ok = write(ends[1], reinterpret_cast<const void*>(address), 1) == 1;
  const int error = errno;
  close(ends[0]);
  close(ends[1]);
  errno = ok ? 0 : error;
  return ok;
}

using processor::address_from;
using processor::any_code;

// The rows every Linux processor shares, looked at after the processor's own: the kernel gives
// these codes the same meaning on each.
constexpr processor::signal_row linux_rows[] = {
    // An unmapped page (the stack's guard gap included) or a page without the needed right: the
    // access violation, whose probe of the page above tells a stack overflow from an erroneous
    // access. A stack overflow is therefore reported as "stack overflow (or erroneous memory
    // access)", not through the stack-overflow row.
    {SIGSEGV, SEGV_MAPERR, fault_code::access_violation, address_from::siginfo},
    {SIGSEGV, SEGV_ACCERR, fault_code::access_violation, address_from::siginfo},
    // A protection-key or memory-tagging fault and whatever later kernels add: an access at the
    // given address.
    {SIGSEGV, any_code, fault_code::access_violation, address_from::siginfo},
    // A misaligned access, on the processors and for the accesses whose alignment is checked.
    {SIGBUS, BUS_ADRALN, fault_code::datatype_misalignment, address_from::none},
    // A mapped page without backing (past the end of a mapped file): an access violation.
    {SIGBUS, any_code, fault_code::access_violation, address_from::siginfo},
    // The floating-point traps exist only where the processor implements them, and init_float
    // leaves them off.
    {SIGFPE, FPE_FLTDIV, fault_code::flt_divide_by_zero, address_from::none},
    {SIGFPE, FPE_FLTOVF, fault_code::flt_overflow, address_from::none},
    {SIGFPE, FPE_FLTUND, fault_code::flt_underflow, address_from::none},
    {SIGFPE, FPE_FLTINV, fault_code::flt_invalid_operation, address_from::none},
    // Inexact result: no row of its own.
    {SIGFPE, FPE_FLTRES, fault_code::flt_inexact_result, address_from::none},
    // Any illegal instruction that the processor's rows do not name: no row of its own.
    {SIGILL, any_code, fault_code::illegal_instruction, address_from::none},
    // A single step comes only under a debugger.
    {SIGTRAP, TRAP_TRACE, fault_code::single_step, address_from::none},
    // A breakpoint or trap instruction, the compiler's trap on some processors: no row of its own.
    {SIGTRAP, any_code, fault_code::breakpoint, address_from::none},
};

// A fault signal that the program raised on itself is its own fault, as a division helper of a
// processor without a division instruction may raise SIGFPE for a zero divisor: it takes its
// signal's row, without an address, since a sent signal carries none.
constexpr processor::signal_row raised_rows[] = {
    {SIGSEGV, any_code, fault_code::access_violation, address_from::none},
    {SIGBUS, any_code, fault_code::access_violation, address_from::none},
    {SIGFPE, any_code, fault_code::int_divide_by_zero, address_from::none},
    {SIGILL, any_code, fault_code::illegal_instruction, address_from::none},
    {SIGTRAP, any_code, fault_code::breakpoint, address_from::none},
};

// The first row that matches, of `rows` and then of the rows every Linux processor shares.
fault_record translate(std::span<const processor::signal_row> rows, const siginfo_t& info,
                       const ucontext_t& context) {
  const std::span<const processor::signal_row> tables[] = {rows, linux_rows};
  for (std::span<const processor::signal_row> table : tables) {
    for (const processor::signal_row& row : table) {
      if (row.signo != info.si_signo || (row.si_code != any_code && row.si_code != info.si_code)) {
        continue;
      }
      if (row.decode != nullptr) return row.decode(context);
      const bool with_address = row.address == address_from::siginfo;
      return {row.code, with_address ? reinterpret_cast<std::uintptr_t>(info.si_addr) : 0};
    }
  }
  return {no_counterpart, 0};
}

// The code the kernel gives a trap of a performance event that asked for one (TRAP_PERF), which
// not every C library's headers name. The program opens no such event, and none survives exec:
// the event is another process's, and so is its trap.
constexpr int trap_of_a_perf_event = 6;

// Whether the kernel delivered the signal for an instruction of the program: its own codes are
// above 0, a sender's (SI_USER, SI_QUEUE, SI_TKILL and the rest) are not.
bool delivered_for_an_instruction(const siginfo_t& info) {
  return info.si_code > 0 && !(info.si_signo == SIGTRAP && info.si_code == trap_of_a_perf_event);
}

// A signal that is not the program's own is no fault of the program: it ends the program as the
// signal's default action does, as every signal the program does not take, and nothing is
// reported. The C library call it interrupted is never entered again. The handler blocks the
// fault signals, and they stay blocked here, so that more of them, however many are sent, wait
// instead of nesting on the fault stack.
[[noreturn]] void end_by_default_action(int signo) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  if (sigaction(signo, &action, nullptr) == 0) {
    // Blocked, the raised signal waits, and unblocking it delivers it at once.
    raise(signo);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signo);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
  }
  // Refused (the reset, raise's ids and tgkill, or the unblocking): a fault of the same signal,
  // which needs no call at all. The kernel gives a fault whose signal is blocked its default
  // action, whatever the handler, so this ends the program by the signal even where the reset was
  // refused. Returning from the handler would not do: a sent signal is gone once delivered, and
  // the interrupted code would run on.
  if (signo == SIGSEGV) read_unmapped_page();
  processor::fault_as(signo);
  // No instruction raises the signal on this processor: the status a shell shows for a death by
  // the signal.
  _exit(128 + signo);
}

void on_fault(int signo, siginfo_t* info, void* context) {
  processor::enter_fault_handler();
  const bool raised = posix.raising == signo;
  posix.raising = 0;
  if (!raised && !delivered_for_an_instruction(*info)) end_by_default_action(signo);
  // The program's own fault: from here on the fault signals reach the handler again, for the
  // probe's read and for a fault in the completion or the report, and the raise's jump leaves
  // the interrupted code's mask in force. The handler blocked the fault signals alone, so
  // unblocking those that the interrupted code had unblocked gives its mask back: the call the
  // set-up made, which a sandbox that let the set-up be lets be here too.
  const ucontext_t& interrupted = *static_cast<const ucontext_t*>(context);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  for (int fault_signal : fault_signals) {
    if (sigismember(&interrupted.uc_sigmask, fault_signal) == 0)
      sigaddset(&unblocked, fault_signal);
  }
  sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  if (posix.probing != 0) siglongjmp(posix.probe_recovery, 1);
  if (++posix.faults_taken > max_faults_taken) _exit(1);
  const std::span<const processor::signal_row> rows =
      raised ? std::span<const processor::signal_row>(raised_rows) : processor::signal_table();
  posix.installed_filter(translate(rows, *info, interrupted));
}

}  // namespace

void process_start() {
  // Faults need no reset to their default handling: a new process has no handlers of its own,
  // and the kernel delivers a processor fault with its default action even when the signal was
  // left ignored or blocked.
  // A closed pipe or a file-size limit must come back as a failed write, to be reported as one.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigset_t refused;
  sigemptyset(&refused);
  bool any_refused = false;
  for (int signo : {SIGPIPE, SIGXFSZ}) {
    if (signal_setup::sigaction(signo, &ignore) == 0) continue;
    sigaddset(&refused, signo);
    any_refused = true;
  }
  // A blocked signal is not delivered either: the write fails with EPIPE or EFBIG all the same.
  // Refused as well, a closed pipe ends the program by its signal, as it ends most programs.
  if (any_refused) signal_setup::sigprocmask(SIG_BLOCK, &refused);
}

void install_fault_filter(fault_filter filter) {
  posix.installed_filter = filter;
  struct sigaction action = {};
  action.sa_sigaction = on_fault;
  // The handler starts with every fault signal blocked: a storm of one that another process
  // sends, arriving faster than the handler runs, waits instead of nesting frame upon frame on
  // the fault stack until it runs over. For the program's own fault the handler gives the
  // interrupted code's mask back at once (a fault inside the handler, the probe's read, must
  // reach it again: blocked, the signal would let the kernel kill the process instead).
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int signo : fault_signals) sigaddset(&action.sa_mask, signo);
  // The handler runs on a stack of its own, so that a stack overflow can still be reported: the
  // overflowed stack has no room for the handler's frame. Only the filter runs there; the raise
  // jumps back to the stack of the region that takes the error, and the report path runs there.
  // The kernel tells that the handler is on this stack by the stack pointer alone, so after the
  // jump a later fault is given this stack afresh. Untouched, it costs no memory.
  stack_t stack = {};
  stack.ss_sp = fault_stack;
  stack.ss_size = fault_stack_size;
  // Without a stack of its own the handler still takes every fault but a stack overflow, which
  // leaves no room for the handler's frame: the kernel then ends the program by the signal. So
  // does any fault where the stack has less room below the faulting frame than the kernel's
  // signal frame and the filter need.
  if (signal_setup::sigaltstack(&stack) == 0) action.sa_flags |= SA_ONSTACK;
  sigset_t taken;
  sigemptyset(&taken);
  bool any_taken = false;
  for (int signo : fault_signals) {
    // Refused, the signal keeps its default action: that fault ends the program by the signal,
    // unreported, and the others are still taken.
    if (signal_setup::sigaction(signo, &action) != 0) continue;
    sigaddset(&taken, signo);
    any_taken = true;
  }
  // A signal mask is inherited across exec, and the kernel delivers a fault whose signal is
  // blocked with its default action, bypassing the handler. Refused, such a fault ends the
  // program by its signal, as it would without the filter. What unblocking delivers was pending
  // before the program ran (sent, and left blocked across exec): never raised by the program, it
  // ends the program by its signal.
  const bool unblocked = any_taken && signal_setup::sigprocmask(SIG_UNBLOCK, &taken) == 0;
  posix.probe_by_reading =
      unblocked && sigismember(&taken, SIGSEGV) == 1 && sigismember(&taken, SIGBUS) == 1;
}

bool readable(std::uintptr_t address) {
  if (posix.probe_by_reading) return readable_by_reading(address);
  errno = 0;
  if (readable_through_pipe(address)) return true;
  if (errno == EFAULT) return false;
  // No pipe to be had (descriptors exhausted): ask the kernel to copy the byte instead.
  char byte;
  iovec local = {&byte, 1};
  iovec remote = {reinterpret_cast<void*>(address), 1};
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == 1;
}

// The kernel hands the page size to every program among its start-up values, which the C library
// keeps in memory: 4 KiB on most machines, 8, 16 or 64 KiB on others (and under an emulator's
// page-size option).
std::size_t page_size() {
  return getauxval(AT_PAGESZ);
}

std::size_t block_size(void* block) {
  return malloc_usable_size(block);
}

std::uintptr_t handler_chain() {
  return 0;
}

void restore_handler_chain(std::uintptr_t) {}

void raise_fault_signal(int signo) {
  posix.raising = signo;
  raise(signo);
  // Not taken: blocked, or no handler of the filter's. Delivered later, it is no longer the
  // program's raise.
  posix.raising = 0;
}

}  // namespace platform

void processor::own_fault(int signo, const fault_record& fault) {
  // Taken where the signal's handler is the filter's, as a fault of the processor would be.
  struct sigaction current;
  if (platform::posix.installed_filter == nullptr || sigaction(signo, nullptr, &current) != 0) {
    return;
  }
  if ((current.sa_flags & SA_SIGINFO) == 0 || current.sa_sigaction != platform::on_fault) return;
  platform::posix.installed_filter(fault);
}
