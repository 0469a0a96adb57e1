// The Extended real arithmetic the table and the images compute in, with the x87's semantics at
// 64-bit precision, rounding to nearest with ties to even, every exception masked. Callers name
// `extended::value`, `extended::add` and the like, and never which implementation they get: the
// build chooses the x87 itself where the processor has one, else the project's own integer
// arithmetic. `extended::from_fields` and `extended::fields_of` pass between a value and its
// stored fields (extended_real), exactly.
#pragma once

#include "extended/extended_fields.h"

#if ALEATAB_EXTENDED_SOFT
#include "extended/extended_soft.h"
namespace extended = extended_soft;
#else
#include "extended/extended_x87.h"
namespace extended = extended_x87;
#endif
