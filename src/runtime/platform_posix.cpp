// The platform seam on Linux x86-64: processor faults arrive as signals, which are translated
// here into the fault codes of the system's original platform.
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "runtime/platform.h"

namespace platform {
namespace {

constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

fault_filter installed_filter = nullptr;

// The handler runs here, so that a stack overflow can still be reported: the report path
// (completion, report, exit processing) needs a few pages of its own. Untouched, it costs no
// memory.
alignas(16) char fault_stack[256 * 1024];

// How each signal maps onto a row of the filter's table. The first row whose signal and code
// match wins; any_code matches every code of the signal. A fault with no row here takes the
// filter's last row ("unhandled signal").
constexpr int any_code = -1;
constexpr std::uint32_t no_counterpart = 0;
enum class address_from { none, siginfo };

struct signal_row {
  int signo;
  int si_code;
  std::uint32_t code;
  address_from address;
};

constexpr signal_row signal_table[] = {
    // An unmapped page (the stack's guard gap included) or a page without the needed right: the
    // access violation, whose probe of the page above tells a stack overflow from an erroneous
    // access. A stack overflow is therefore reported as "stack overflow (or erroneous memory
    // access)", not through the stack-overflow row.
    {SIGSEGV, SEGV_MAPERR, fault_code::access_violation, address_from::siginfo},
    {SIGSEGV, SEGV_ACCERR, fault_code::access_violation, address_from::siginfo},
    // A bound-range fault: the processor's array-bounds check.
    {SIGSEGV, SEGV_BNDERR, fault_code::array_bounds_exceeded, address_from::none},
    // SIGSEGV with SI_KERNEL is a general-protection fault, sorted out by general_protection().
    {SIGSEGV, any_code, fault_code::access_violation, address_from::siginfo},
    // Misalignment is only reported when alignment checking is on.
    {SIGBUS, BUS_ADRALN, fault_code::datatype_misalignment, address_from::none},
    // A mapped page without backing (past the end of a mapped file): an access violation.
    {SIGBUS, any_code, fault_code::access_violation, address_from::siginfo},
    // The processor raises one divide error for a zero divisor and for a quotient that does not
    // fit; Linux calls both FPE_INTDIV, so both are reported as a division by zero.
    {SIGFPE, FPE_INTDIV, fault_code::int_divide_by_zero, address_from::none},
    {SIGFPE, FPE_INTOVF, fault_code::int_overflow, address_from::none},
    {SIGFPE, FPE_FLTDIV, fault_code::flt_divide_by_zero, address_from::none},
    {SIGFPE, FPE_FLTOVF, fault_code::flt_overflow, address_from::none},
    {SIGFPE, FPE_FLTUND, fault_code::flt_underflow, address_from::none},
    {SIGFPE, FPE_FLTINV, fault_code::flt_invalid_operation, address_from::none},
    {SIGFPE, FPE_FLTSUB, fault_code::array_bounds_exceeded, address_from::none},
    // Inexact result: no row of its own.
    {SIGFPE, FPE_FLTRES, fault_code::flt_inexact_result, address_from::none},
    {SIGILL, ILL_PRVOPC, fault_code::priv_instruction, address_from::none},
    {SIGILL, ILL_PRVREG, fault_code::priv_instruction, address_from::none},
    // Any other illegal instruction: no row of its own.
    {SIGILL, any_code, fault_code::illegal_instruction, address_from::none},
    // The trap flag's single step.
    {SIGTRAP, TRAP_TRACE, fault_code::single_step, address_from::none},
    // A breakpoint instruction (SI_KERNEL or TRAP_BRKPT): no row of its own.
    {SIGTRAP, any_code, fault_code::breakpoint, address_from::none},
};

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

bool skip_prefixes(const unsigned char*& ip) {
  for (int n = 0; n < 15; ++n) {
    if (!readable(reinterpret_cast<std::uintptr_t>(ip))) return false;
    const unsigned char b = *ip;
    const bool legacy = b == 0x66 || b == 0x67 || b == 0xF2 || b == 0xF3 || b == 0x2E ||
                        b == 0x36 || b == 0x3E || b == 0x26 || b == 0x64 || b == 0x65;
    const bool rex = b >= 0x40 && b <= 0x4F;
    if (!legacy && !rex) return true;
    ++ip;
  }
  return false;
}

bool privileged_at(const unsigned char* ip) {
  if (!skip_prefixes(ip)) return false;
  const unsigned char b = ip[0];
  // hlt, cli, sti, in, out, ins, outs
  if (b == 0xF4 || b == 0xFA || b == 0xFB || (b >= 0xE4 && b <= 0xE7) || (b >= 0xEC && b <= 0xEF) ||
      (b >= 0x6C && b <= 0x6F)) {
    return true;
  }
  if (b != 0x0F || !readable(reinterpret_cast<std::uintptr_t>(ip + 2))) return false;
  const unsigned char op = ip[1];
  const unsigned reg = (ip[2] >> 3) & 7u;
  // clts, invd, wbinvd, mov to or from control and debug registers, wrmsr, rdmsr
  if (op == 0x06 || op == 0x08 || op == 0x09 || (op >= 0x20 && op <= 0x23) || op == 0x30 ||
      op == 0x32) {
    return true;
  }
  // lldt, ltr; lgdt, lidt, lmsw, invlpg
  return (op == 0x00 && (reg == 2 || reg == 3)) ||
         (op == 0x01 && ip[2] < 0xC0 && (reg == 2 || reg == 3 || reg == 6 || reg == 7));
}

// A general-protection fault comes without an address. A privileged instruction in user mode is
// the common cause and is told apart by its opcode; anything else (a non-canonical address, a
// bad segment) is an access violation at an unknown address, taken as 0.
fault_record general_protection(const ucontext_t* context) {
  const auto* ip = reinterpret_cast<const unsigned char*>(context->uc_mcontext.gregs[REG_RIP]);
  if (privileged_at(ip)) return {fault_code::priv_instruction, 0};
  return {fault_code::access_violation, 0};
}

fault_record translate(const siginfo_t* info, const ucontext_t* context) {
  if (info->si_signo == SIGSEGV && info->si_code == SI_KERNEL) return general_protection(context);
  for (const signal_row& row : signal_table) {
    if (row.signo != info->si_signo || (row.si_code != any_code && row.si_code != info->si_code)) {
      continue;
    }
    const std::uintptr_t address =
        row.address == address_from::siginfo ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
    return {row.code, address};
  }
  return {no_counterpart, 0};
}

void on_fault(int, siginfo_t* info, void* context) {
  // Alignment checking, when the faulting code turned it on, stays on in the handler, and the
  // library code of the report path would fault on it in turn.
  asm volatile("pushf\n\tandl $~0x40000, (%%rsp)\n\tpopf" ::: "memory", "cc");
  installed_filter(translate(info, static_cast<const ucontext_t*>(context)));
}

}  // namespace

void process_start() {
  // Faults need no reset to their default handling: a new process has no handlers of its own,
  // and the kernel delivers a processor fault with its default action even when the signal was
  // left ignored or blocked.
  // A closed pipe or a file-size limit must come back as a failed write, to be reported as one.
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
  sigaction(SIGXFSZ, &action, nullptr);
}

void install_fault_filter(fault_filter filter) {
  installed_filter = filter;
  stack_t stack = {};
  stack.ss_sp = fault_stack;
  stack.ss_size = sizeof fault_stack;
  sigaltstack(&stack, nullptr);
  struct sigaction action = {};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigset_t faults;
  sigemptyset(&faults);
  for (int signo : fault_signals) {
    sigaction(signo, &action, nullptr);
    sigaddset(&faults, signo);
  }
  // A signal mask is inherited across exec, and the kernel delivers a fault whose signal is
  // blocked with its default action, bypassing the handler.
  sigprocmask(SIG_UNBLOCK, &faults, nullptr);
}

bool readable(std::uintptr_t address) {
  errno = 0;
  if (readable_through_pipe(address)) return true;
  if (errno == EFAULT) return false;
  // No pipe to be had (descriptors exhausted): ask the kernel to copy the byte instead.
  char byte;
  iovec local = {&byte, 1};
  iovec remote = {reinterpret_cast<void*>(address), 1};
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == 1;
}

std::size_t block_size(void* block) {
  return malloc_usable_size(block);
}

}  // namespace platform
