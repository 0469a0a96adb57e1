// Images of integers. Each appends to a caller's work area after position `p` (the number of
// characters already there) and returns the new position, that of the last character written.
#pragma once

#include <cstdint>

#include "textout/channel.h"

// Enough for any field width; no image of an Integer is longer than 255 characters.
inline constexpr int integer_image_size = 255;

// Digits of v, most significant first, without leading zeros.
int set_image_unsigned(std::uint32_t v, char* s, int p);
int set_image_unsigned_64(std::uint64_t v, char* s, int p);

int set_image_integer(std::int32_t v, char* s, int p);
int set_image_width_integer(std::int32_t v, field width, char* s, int p);
// base#digits#, e.g. 16#FF#; not used by the table program.
int set_image_based_integer(std::int32_t v, number_base base, field width, char* s, int p);

// The integer field: the image of item in width and base, placed on current_output.
void put_int(std::int32_t item, field width, number_base base);
