// The fault cases whose report this processor's emulator makes wrong: its row's emulator_wrong in
// cmake/processors.tsv (ALEATAB_EMULATOR_WRONG, for the program tests). The report test checks
// each to be still wrong; the other tests leave them out, or take the case that stands in for one.
#pragma once

#include <sstream>
#include <string>

inline bool wrong_under_emulator(const std::string& mode) {
  std::istringstream names(ALEATAB_EMULATOR_WRONG);
  for (std::string name; names >> name;) {
    if (name == mode) return true;
  }
  return false;
}

// The compiler's trap instruction; where the emulator cannot run it, an illegal instruction, which
// the kernel reports by the same signal and the filter as the same unhandled signal.
inline const char* trap_case() {
  return wrong_under_emulator("trap") ? "illegal" : "trap";
}
