/*
 * Backs the fuzz targets: work areas start out filled with one known byte, so that later checks
 * can tell whether a position was written, and fuzzer input is consumed from the front.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Outside ASCII, so no digit, sign, blank or star of an image equals it.
constexpr char filler = '\xA5';

}  // namespace

void require(bool holds, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "invariant failed: %s\n", what.c_str());
  std::abort();
}

work_area make_work_area(int before, int size) {
  return {std::vector<char>(static_cast<std::size_t>(before + size), filler), before};
}

bool prefix_untouched(const work_area& area) {
  for (int i = 0; i < area.before; ++i) {
    if (area.bytes[static_cast<std::size_t>(i)] != filler) return false;
  }
  return true;
}

bool untouched(const work_area& area) {
  for (const char c : area.bytes) {
    if (c != filler) return false;
  }
  return true;
}

// end is a position in the whole area, not a length, and must not be below before: before 3 and
// end 7 give 4 characters.
std::string written(const work_area& area, int end) {
  return {area.bytes.data() + area.before, static_cast<std::size_t>(end - area.before)};
}

std::uint8_t input_reader::byte() {
  if (size == 0) return 0;
  --size;
  return *data++;
}

std::uint32_t input_reader::u32() {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{byte()} << (8 * i);
  return v;
}

std::uint64_t input_reader::u64() {
  return u32() | (std::uint64_t{u32()} << 32);
}

std::string input_reader::rest() {
  std::string s(reinterpret_cast<const char*>(data), size);
  data += size;
  size = 0;
  return s;
}
