// The processor seam on x86 under Linux, 64-bit and 32-bit alike: the kernel gives both the same
// signal codes. What the two modes do not share is in processor_x86_64.cpp and processor_i686.cpp.
#include "platform/platform.h"
#include "platform/processor.h"

namespace processor {
namespace {

// In 64-bit mode 0x40 to 0x4F are REX prefixes; in 32-bit mode they are instructions of their own.
constexpr bool rex_prefixes = sizeof(void*) == 8;

// The bytes of the faulting instruction, read in order. The processor has just fetched them, so
// those on the page of its first byte are there to be read, whatever probe a sandbox refuses;
// only an instruction that runs on into the next page needs that page asked about. Pages are of
// 4 KiB at least.
struct instruction_bytes {
  const unsigned char* first;
  const unsigned char* next;
};

bool next_byte(instruction_bytes& bytes, unsigned char& byte) {
  constexpr std::uintptr_t page = 4096;
  const auto at = reinterpret_cast<std::uintptr_t>(bytes.next);
  if (at / page != reinterpret_cast<std::uintptr_t>(bytes.first) / page &&
      !platform::readable(at)) {
    return false;
  }
  byte = *bytes.next++;
  return true;
}

// The opcode's first byte, after the prefixes: an instruction has 15 bytes at most.
bool first_opcode_byte(instruction_bytes& bytes, unsigned char& byte) {
  for (int n = 0; n < 15; ++n) {
    if (!next_byte(bytes, byte)) return false;
    const bool legacy = byte == 0x66 || byte == 0x67 || byte == 0xF2 || byte == 0xF3 ||
                        byte == 0x2E || byte == 0x36 || byte == 0x3E || byte == 0x26 ||
                        byte == 0x64 || byte == 0x65;
    const bool rex = rex_prefixes && byte >= 0x40 && byte <= 0x4F;
    if (!legacy && !rex) return true;
  }
  return false;
}

// Reads no byte beyond those the instruction has: one past its end may lie on a page that is not
// there.
bool privileged_at(const unsigned char* ip) {
  instruction_bytes bytes = {ip, ip};
  unsigned char b = 0;
  if (!first_opcode_byte(bytes, b)) return false;
  // hlt, cli, sti, in, out, ins, outs
  if (b == 0xF4 || b == 0xFA || b == 0xFB || (b >= 0xE4 && b <= 0xE7) || (b >= 0xEC && b <= 0xEF) ||
      (b >= 0x6C && b <= 0x6F)) {
    return true;
  }
  unsigned char op = 0;
  if (b != 0x0F || !next_byte(bytes, op)) return false;
  // clts, sysret, invd, wbinvd, mov to or from control and debug registers, wrmsr, rdmsr, sysexit
  if (op == 0x06 || op == 0x07 || op == 0x08 || op == 0x09 || (op >= 0x20 && op <= 0x23) ||
      op == 0x30 || op == 0x32 || op == 0x35) {
    return true;
  }
  unsigned char modrm = 0;
  if ((op != 0x00 && op != 0x01) || !next_byte(bytes, modrm)) return false;
  const unsigned reg = (modrm >> 3) & 7u;
  // lldt, ltr
  if (op == 0x00) return reg == 2 || reg == 3;
  // lgdt, lidt, lmsw, invlpg with a memory operand; with a register operand the same bytes are
  // other instructions, of which lmsw, xsetbv and swapgs are privileged.
  if (modrm < 0xC0) return reg == 2 || reg == 3 || reg == 6 || reg == 7;
  return reg == 6 || modrm == 0xD1 || modrm == 0xF8;
}

// The processor's exception vectors that the kernel reports as SIGSEGV with SI_KERNEL, told
// apart by the trap number it saves in the context: an overflow trap (into) and a bound-range
// fault (bound), which exist in 32-bit mode only, and the general-protection fault.
constexpr greg_t overflow_trap = 4;
constexpr greg_t bound_range = 5;

// Otherwise a general-protection fault, which comes without an address. A privileged instruction
// in user mode is the common cause and is told apart by its opcode; anything else (a
// non-canonical address, a bad segment) is an access violation at an unknown address, taken as 0.
fault_record kernel_segv(const ucontext_t& context) {
  const greg_t trap = context.uc_mcontext.gregs[REG_TRAPNO];
  if (trap == overflow_trap) return {fault_code::int_overflow, 0};
  if (trap == bound_range) return {fault_code::array_bounds_exceeded, 0};
  const auto* ip = reinterpret_cast<const unsigned char*>(instruction_address(context));
  if (privileged_at(ip)) return {fault_code::priv_instruction, 0};
  return {fault_code::access_violation, 0};
}

// Beyond the rows every Linux processor shares.
constexpr signal_row rows[] = {
    // A bound-range fault: the processor's array-bounds check.
    {SIGSEGV, SEGV_BNDERR, fault_code::array_bounds_exceeded, address_from::none},
    // An overflow trap, a bound-range fault or a general-protection fault, a privileged
    // instruction among the causes of the last.
    {SIGSEGV, SI_KERNEL, fault_code::access_violation, address_from::none, kernel_segv},
    // The processor raises one divide error for a zero divisor and for a quotient that does not
    // fit; Linux calls both FPE_INTDIV, so both are reported as a division by zero.
    {SIGFPE, FPE_INTDIV, fault_code::int_divide_by_zero, address_from::none},
    {SIGFPE, FPE_INTOVF, fault_code::int_overflow, address_from::none},
    // A subscript out of range, where the processor checks one.
    {SIGFPE, FPE_FLTSUB, fault_code::array_bounds_exceeded, address_from::none},
    {SIGILL, ILL_PRVOPC, fault_code::priv_instruction, address_from::none},
    {SIGILL, ILL_PRVREG, fault_code::priv_instruction, address_from::none},
};

// The alignment-check flag of EFLAGS.
constexpr std::uintptr_t alignment_check = 0x40000;

// Sets or clears the alignment-check flag. The flags are pushed and popped at the processor's own
// width; the memory clobber keeps the compiler from moving any access across.
void set_alignment_check(bool on) {
  std::uintptr_t flags;
  asm volatile("pushf\n\tpop %0" : "=r"(flags)::"memory");
  flags = on ? flags | alignment_check : flags & ~alignment_check;
  asm volatile("push %0\n\tpopf" ::"r"(flags) : "memory", "cc");
}

}  // namespace

std::span<const signal_row> signal_table() {
  return rows;
}

void fault_as(int signo) {
  switch (signo) {
    case SIGILL:
      asm volatile("ud2");
      break;
    case SIGTRAP:
      asm volatile("int3");
      break;
    case SIGFPE:
      // A division by zero.
      asm volatile("xor %%ecx, %%ecx\n\tdiv %%ecx" ::: "eax", "ecx", "edx", "cc");
      break;
    case SIGBUS: {
      // Alignment checking on, then a misaligned read.
      alignas(8) static char bytes[16];
      set_alignment_check(true);
      static_cast<void>(*reinterpret_cast<volatile int*>(bytes + 1));
      break;
    }
    default:
      break;
  }
}

void enter_fault_handler() {
  // Alignment checking, when the faulting code turned it on, stays on in the handler, and the
  // library code of the report path would fault on it in turn.
  set_alignment_check(false);
}

}  // namespace processor
