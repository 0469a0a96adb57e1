// The image of a real in fixed-point or exponent notation.
#pragma once

#include "extended/extended_fields.h"
#include "textout/channel.h"

// Room for fore, the point, aft, "E" and exp at their largest.
inline constexpr int real_image_size = 3 * 255 + 2;
// The longest digit string an image may need; a fixed-notation image that would need more
// raises constraint_error.
inline constexpr int real_digits_size = 526;

// Appends the image of v to s after position p and returns the new position. fore is the least
// number of positions before the point, aft the digits after it (at least one), exp the least
// number of exponent positions (0: fixed notation). Resets the floating-point unit first.
int set_image_real(extended_real v, field fore, field aft, field exp, char* s, int p);

// The real field: the image of item placed on current_output.
void put_real(extended_real item, field fore, field aft, field exp);
