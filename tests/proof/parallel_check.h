// Runs a check over a range of cases on every core the process may use, for the checks that go
// through a billion.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct check_tally {
  std::uint64_t failures = 0;
  std::string first_failure;  // the failure with the lowest case number, so reruns agree
};

// Checks the cases [begin, end) of one sub-range and tallies the ones that fail.
using range_check = std::function<check_tally(std::uint64_t begin, std::uint64_t end)>;

// The cores this process may run on: those of its affinity mask, not all the machine's.
unsigned usable_cores();

// Hands out [begin, end) in slices of `slice` cases to one worker per usable core and adds up their
// tallies. A check that throws counts as one failure for its slice.
check_tally check_in_parallel(std::uint64_t begin, std::uint64_t end, std::uint64_t slice,
                              const range_check& check);
