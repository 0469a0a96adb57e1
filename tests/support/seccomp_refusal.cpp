/*
 * Turns the chosen names into a classic BPF program and installs it with prctl. For each system
 * call the kernel runs that program, which checks the architecture, compares the call number with
 * each chosen one in turn and allows what is left. An installed filter cannot be taken off again,
 * so the caller should be a child process about to execute its program.
 */
#include "seccomp_refusal.h"

#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>
#include <cstdint>

namespace {

#if defined(__x86_64__)
constexpr std::uint32_t this_arch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr std::uint32_t this_arch = AUDIT_ARCH_I386;
#elif defined(__aarch64__)
constexpr std::uint32_t this_arch = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t this_arch = 0;
#endif

struct named_call {
  const char* name;
  long number;
};

const named_call calls[] = {
    {"getpid", SYS_getpid}, {"gettid", SYS_gettid},
    {"tgkill", SYS_tgkill}, {"tkill", SYS_tkill},
#ifdef SYS_pipe
    {"pipe", SYS_pipe},
#endif
    {"pipe2", SYS_pipe2},   {"process_vm_readv", SYS_process_vm_readv},
// The heap's calls: mmap2 where mmap takes whole pages as its offset (32-bit processors).
#ifdef SYS_mmap
    {"mmap", SYS_mmap},
#endif
#ifdef SYS_mmap2
    {"mmap2", SYS_mmap2},
#endif
    {"brk", SYS_brk},
};

}  // namespace

bool refuse_calls(const std::vector<std::string>& names) {
  if (this_arch == 0) return false;
  // The architecture comes first because call numbers differ between architectures. Jump operands
  // count the instructions to skip: a match skips the ALLOW.
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      // Another processor's calls (none are made) pass as they are.
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, this_arch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (const std::string& name : names) {
    const named_call* found = nullptr;
    for (const named_call& c : calls) {
      if (name == c.name) found = &c;
    }
    // Nothing is installed yet, so an unknown name leaves the process unrestricted.
    if (found == nullptr) return false;
    // A match falls through to the EPERM return; otherwise one instruction is skipped, to the next
    // comparison.
    program.push_back(
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(found->number), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog fprog = {static_cast<unsigned short>(program.size()), program.data()};
  // Without this flag the kernel refuses a filter from an unprivileged process.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) == 0;
}

bool can_refuse_calls() {
  return *ALEATAB_EMULATOR == '\0';
}
