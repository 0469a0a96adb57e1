// What the fuzz targets share: a failed invariant stops the run so that the fuzzer keeps the
// input, and a work area of exactly the documented size on the heap, where the address
// sanitizer sees any byte written past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Prints what failed and aborts.
void require(bool holds, const std::string& what);

// A work area of `before` characters already in place (the position an image starts after),
// followed by `size` characters for the image.
struct work_area {
  std::vector<char> bytes;
  int before;
};

work_area make_work_area(int before, int size);
// The characters that were in place are still the ones put there.
bool prefix_untouched(const work_area& area);
bool untouched(const work_area& area);
std::string written(const work_area& area, int end);

// Takes bytes from the front of the fuzzer's input; past its end they are 0.
struct input_reader {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t byte();
  std::uint32_t u32();
  std::uint64_t u64();
  std::string rest();
};
