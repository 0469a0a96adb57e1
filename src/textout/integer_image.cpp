/*
 * Builds the text of an integer, decimal or based, in a caller's buffer and hands the finished
 * image to put_item in one piece. The image functions write at s[p], return the position after
 * their last character and add no terminating null. None checks the buffer's size, so the caller
 * must leave room for the width or the whole image, whichever is longer.
 */
#include "textout/integer_image.h"

#include <cstring>

#include "runtime/errors.h"
#include "textout/decimal_digits.h"

namespace {

constexpr char digit_chars[] = "0123456789ABCDEF";

std::uint32_t magnitude(std::int32_t v) {
  // Unsigned arithmetic, so that -2147483648 has a magnitude too.
  return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
}

// Right-justifies s[start, p) in a field of `width` characters by moving it right.
int pad_to_width(char* s, int start, int p, field width) {
  // An image already as long as the field is left whole, never cut. The move needs memmove, as the
  // old and new places can overlap.
  const int length = p - start;
  if (length >= width) return p;
  const int blanks = width - length;
  std::memmove(s + start + blanks, s + start, static_cast<std::size_t>(length));
  std::memset(s + start, ' ', static_cast<std::size_t>(blanks));
  return start + width;
}

// The digits go straight to their places, from the last one back.
template <typename Unsigned>
int append_digits(Unsigned v, char* s, int p) {
  // Counting first fixes where the last digit goes; 0 counts as one digit, so it is written as
  // "0".
  const int n = decimal_length(v);
  put_last_digits(v, s, p, n);
  return p + n;
}

int put_blanks(char* s, int p, int n) {
  std::memset(s + p, ' ', static_cast<std::size_t>(n));
  return p + n;
}

}  // namespace

int set_image_unsigned(std::uint32_t v, char* s, int p) {
  return append_digits(v, s, p);
}

int set_image_unsigned_64(std::uint64_t v, char* s, int p) {
  return append_digits(v, s, p);
}

int set_image_integer(std::int32_t v, char* s, int p) {
  if (v < 0) s[p++] = '-';
  return set_image_unsigned(magnitude(v), s, p);
}

// For v = -42 and width 5, n is 2 and length 3, so two blanks, the sign and then "42" are written.
// A width of 3 or less adds no blanks.
int set_image_width_integer(std::int32_t v, field width, char* s, int p) {
  // The blanks go first, so the image is written once, in place; its length is counted once.
  const std::uint32_t m = magnitude(v);
  const int n = decimal_length(m);
  const int length = (v < 0 ? 1 : 0) + n;
  if (length < width) p = put_blanks(s, p, width - length);
  if (v < 0) s[p++] = '-';
  put_last_digits(m, s, p, n);
  return p + n;
}

int set_image_based_integer(std::int32_t v, number_base base, field width, char* s, int p) {
  if (base < 2 || base > 16) raise_exception(constraint_error, "a-tiinio: base outside 2 .. 16");
  const int start = p;
  if (v < 0) s[p++] = '-';
  p = set_image_unsigned(static_cast<std::uint32_t>(base), s, p);
  s[p++] = '#';
  // Base 2 needs the most digits: the magnitude of -2147483648 is 2^31, which fills all 32.
  char digits[32];
  int k = 0;
  std::uint32_t m = magnitude(v);
  const auto b = static_cast<std::uint32_t>(base);
  // Digits come out lowest first and are copied back in reverse. Testing at the end gives 0 its
  // one digit. For -255 in base 16 the image is "-16#FF#", and width 10 puts three blanks before
  // it.
  do {
    digits[k++] = digit_chars[m % b];
    m /= b;
  } while (m != 0);
  while (k > 0) s[p++] = digits[--k];
  s[p++] = '#';
  return pad_to_width(s, start, p, width);
}

void put_int(std::int32_t item, field width, number_base base) {
  char image[integer_image_size];
  int p;
  if (base == 10) {
    p = width == 0 ? set_image_integer(item, image, 0)
                   : set_image_width_integer(item, width, image, 0);
  } else {
    p = set_image_based_integer(item, base, width, image, 0);
  }
  put_item({image, static_cast<std::size_t>(p)});
}
