// The integer images against std::to_chars, in a work area of exactly the documented size: any
// Integer, any width, any base (outside 2 .. 16 it must raise and write nothing).
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "runtime/errors.h"
#include "textout/integer_image.h"

namespace {

// std::to_chars writes letters in lower case, so they are raised to match images such as 16#FF#.
// The buffer has room for the 64 binary digits of the largest magnitude, and the string stops at
// result.ptr because no NUL is written.
std::string digits_in_base(std::uint64_t magnitude, int base) {
  char buffer[65];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
  std::string s(buffer, result.ptr);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::uint64_t magnitude_of(std::int32_t v) {
  // Widened before the negation: the magnitude of -2147483648 does not fit a 32-bit signed
  // integer.
  return v < 0 ? static_cast<std::uint64_t>(-std::int64_t{v}) : static_cast<std::uint64_t>(v);
}

std::string right_justified(std::string s, int width) {
  // A text of width characters or more stays whole: -12 gets two blanks in width 5 and none in
  // width 2.
  if (static_cast<int>(s.size()) < width)
    s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

enum class image { plain, width, based, unsigned_32, unsigned_64 };

// The image the rules give, and how it is made.
struct expectation {
  std::string text;
  bool raises;
};

expectation expected(image which, std::int32_t v, std::uint64_t u, int width, int base) {
  const std::string sign = v < 0 ? "-" : "";
  switch (which) {
    case image::plain:
      return {sign + digits_in_base(magnitude_of(v), 10), false};
    case image::width:
      return {right_justified(sign + digits_in_base(magnitude_of(v), 10), width), false};
    case image::based:
      // Decided before digits_in_base is called, since std::to_chars requires a base from 2 to 36
      // and base can be 0 or 1 here.
      if (base < 2 || base > 16) return {"", true};
      // The sign precedes the base, and the blanks precede both: -255 in base 16 and width 10
      // gives three blanks and -16#FF#.
      return {right_justified(
                  sign + std::to_string(base) + "#" + digits_in_base(magnitude_of(v), base) + "#",
                  width),
              false};
    case image::unsigned_32:
      return {digits_in_base(static_cast<std::uint32_t>(u), 10), false};
    case image::unsigned_64:
      return {digits_in_base(u, 10), false};
  }
  return {"", false};
}

int make_image(image which, std::int32_t v, std::uint64_t u, int width, int base, char* s, int p) {
  const auto w = static_cast<field>(width);
  switch (which) {
    case image::plain:
      return set_image_integer(v, s, p);
    case image::width:
      return set_image_width_integer(v, w, s, p);
    case image::based:
      return set_image_based_integer(v, base, w, s, p);
    case image::unsigned_32:
      return set_image_unsigned(static_cast<std::uint32_t>(u), s, p);
    case image::unsigned_64:
      return set_image_unsigned_64(u, s, p);
  }
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  input_reader in{data, size};
  // The divisor is the number of enumerators in image; one added there is reached only when this
  // grows too.
  const auto which = static_cast<image>(in.byte() % 5);
  const int width = in.byte();
  const int base = in.byte() % 20;  // a few bases outside 2 .. 16 as well
  const int before = in.byte() % 8;
  const std::uint64_t u = in.u64();
  // The low 32 bits of u, so signed and unsigned images share one input: 0xFFFFFFFF is -1 here and
  // 4294967295 for unsigned_32.
  const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(u));

  const expectation e = expected(which, v, u, width, base);
  work_area area = make_work_area(before, integer_image_size);
  int end = 0;
  // end is set only when the image returns, so the branch for a raised error does not read it.
  if (!raised_in([&] { end = make_image(which, v, u, width, base, area.bytes.data(), before); })) {
    require(!e.raises, "no error raised for base " + std::to_string(base));
    require(prefix_untouched(area), "characters before the position changed");
    require(end - before <= integer_image_size, "image longer than the work area");
    require(written(area, end) == e.text,
            "image \"" + written(area, end) + "\", expected \"" + e.text + "\"");
  } else {
    require(e.raises, "unexpected error raised");
    require(errors.current_error.id == &constraint_error,
            "a base outside 2 .. 16 raises constraint_error");
    // Covers the whole area, the characters before the position included.
    require(untouched(area), "a refused image wrote to the work area");
  }
  return 0;
}
