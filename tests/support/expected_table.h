// The table the program prints, line by line, without line ends: the expectation of every
// black-box test, written out here rather than taken from any run.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view expected_lines[22] = {
    "Debut d'execution du programme Ada ALEATAB_K09",
    "   1 -   0.6689678",
    "   2 -   0.7987556",
    "   3 -   0.9254199",
    "   4 -   0.6127932",
    "   5 -   0.8502498",
    "   6 -   0.0621672",
    "   7 -   0.9308014",
    "   8 -   0.9371002",
    "   9 -   0.6757172",
    "  10 -   0.1500516",
    "  11 -   0.3526987",
    "  12 -   0.7674378",
    "  13 -   0.9110678",
    "  14 -   0.6701275",
    "  15 -   0.8857367",
    "  16 -   0.8169180",
    "  17 -   0.8876425",
    "  18 -   0.5849102",
    "  19 -   0.2432410",
    "  20 -   0.6296768",
    "Fin   d'execution du programme Ada ALEATAB_K09",
};

// The first `lines` lines of the table, each ended by `line_end`.
inline std::string expected_table(std::string_view line_end = "\n", int lines = 22) {
  std::string out;
  for (int i = 0; i < lines; ++i) {
    out += expected_lines[i];
    out += line_end;
  }
  return out;
}
