/*
 * Serves heap blocks from malloc and charges their sizes to one process-wide budget. An allocation
 * that finds the budget at 0 first sets it from the environment; a release adds the block's size
 * back. Refused requests and a failed malloc raise storage_error.
 */
#include "runtime/allocator.h"

#include <cstdint>

#include "clib/clib.h"
#include "runtime/errors.h"

allocator_state allocator = {};

namespace {

constexpr std::uint32_t unlimited = 0xFFFFFFFF;
constexpr std::uint64_t reserve = 4096;

bool is_blank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

std::uint32_t budget_from_limit(const char* value) {
  const char* c = value;
  while (is_blank(*c)) ++c;
  bool negative = false;
  if (*c == '+' || *c == '-') negative = *c++ == '-';
  // Past this many KiB the budget is capped anyway, so the digits stop counting there.
  constexpr std::uint64_t saturated = (std::uint64_t{unlimited} >> 10) + 1;
  // Without digits this stays 0 and the budget is 4096 bytes, which allocate refuses for every
  // size, since it wants more than size + 4096.
  std::uint64_t kib = 0;
  for (; *c >= '0' && *c <= '9'; ++c) {
    kib = kib * 10 + static_cast<std::uint64_t>(*c - '0');
    if (kib > saturated) kib = saturated;
  }
  if (negative) kib = 0;
  const std::uint64_t bytes = kib * 1024 + reserve;
  return bytes > unlimited ? unlimited : static_cast<std::uint32_t>(bytes);
}

void* allocate(std::uint32_t size) {
  std::uint32_t& heap_budget = allocator.heap_budget;
  if (size == 0xFFFFFFFF) raise_exception(storage_error, "object too large");
  const std::uint32_t actual = size == 0 ? 1 : size;
  // The sum is 64-bit because reserve is, so a huge size cannot wrap. A budget of 0 always enters
  // here.
  if (heap_budget <= actual + reserve) {
    if (heap_budget == 0) {
      const char* limit = clib::getenv("VORK_MEMORY_LIMIT");
      heap_budget = limit != nullptr ? budget_from_limit(limit) : unlimited;
    }
    if (heap_budget <= size + reserve) raise_exception(storage_error, "heap memory limit exceeded");
  }
  void* block = clib::malloc(actual);
  if (block == nullptr) raise_exception(storage_error, "heap exhausted");
  // The block's own size, which may exceed the request, is charged: release measures the same way.
  const std::size_t obtained = clib::msize(block);
  // The budget never reaches 0 again: 0 means "not yet set", and would let the limit be read
  // afresh.
  heap_budget = obtained < heap_budget ? heap_budget - static_cast<std::uint32_t>(obtained) : 1;
  return block;
}

void release(void* block) {
  if (block == nullptr) return;
  std::uint32_t& heap_budget = allocator.heap_budget;
  // The size must be read before the free ends the block's life.
  const std::uint64_t returned = std::uint64_t{heap_budget} + clib::msize(block);
  heap_budget = returned > unlimited ? unlimited : static_cast<std::uint32_t>(returned);
  clib::free(block);
}
