// The processor seam on x86-64: what tells it from i686 is the name of the instruction pointer.
#include "platform/processor.h"

namespace processor {

std::uintptr_t instruction_address(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
}

}  // namespace processor
