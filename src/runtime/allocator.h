// The run-time's heap allocator and its budget, which VORK_MEMORY_LIMIT (in KiB) caps.
#pragma once

#include <cstdint>

// Raises storage_error when the request is too large, over the budget, or the heap is exhausted.
void* allocate(std::uint32_t size);
// Gives a block back and its size back to the budget; null is ignored.
// Kept for the run-time's structure: nothing in the program calls it.
void release(void* block);

// The allocator's process-wide state. Its value-initialized state, `{}`, is the one the program
// is loaded with: the budget not yet set.
struct allocator_state {
  // The bytes the allocator may still obtain; 0 until the first allocation sets it, and never 0
  // again after that.
  std::uint32_t heap_budget;
};
extern allocator_state allocator;

// The budget a value of VORK_MEMORY_LIMIT gives: its leading number, read as atoi reads it, in
// KiB, plus 4096 bytes. A negative number counts as 0; a budget past 32 bits is capped.
std::uint32_t budget_from_limit(const char* value);
