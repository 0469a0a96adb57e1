/*
 * Allocates uninitialised heap memory; a null result means the allocation failed.
 */
#include <cstdlib>

#include "clib/clib.h"

namespace clib {

void* malloc(std::size_t size) {
  return std::malloc(size);
}

}  // namespace clib
