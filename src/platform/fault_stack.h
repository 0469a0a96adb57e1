// The stack that the fault handler runs on (fault_stack.cpp).
#pragma once

#include <cstddef>

namespace platform {

inline constexpr std::size_t fault_stack_size = 64 * 1024;
extern char fault_stack[] __asm__("aleatab_fault_stack");

}  // namespace platform
