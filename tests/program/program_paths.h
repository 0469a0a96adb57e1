/*
 * Builds the paths of the programs under test from macros that must already be defined.
 */
#pragma once

#include <string>

inline const std::string program = ALEATAB_PROGRAM;
inline const std::string anomaly_program = ALEATAB_ANOMALY;
inline std::string fixture(const char* name) {
  return std::string(ALEATAB_FIXTURE_DIR) + "/" + name;
}
