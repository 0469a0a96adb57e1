/* The table's 474 bytes as the product writes them, in its 82 pieces: the banners, and for each
 * row its number, the separator, the value and the line terminator. Constants for the floors that
 * compute nothing (the values are those floor_stdio computes with the generator; bench/run.sh
 * checks that every program writes the same bytes). */
#ifndef ALEATAB_BENCH_TABLE_PIECES_H
#define ALEATAB_BENCH_TABLE_PIECES_H

#include <stddef.h>

static const char opening[] = "Debut d'execution du programme Ada ALEATAB_K09\n";
static const char closing[] = "Fin   d'execution du programme Ada ALEATAB_K09\n";
static const char rows[20][5] = {"   1", "   2", "   3", "   4", "   5", "   6", "   7",
                                 "   8", "   9", "  10", "  11", "  12", "  13", "  14",
                                 "  15", "  16", "  17", "  18", "  19", "  20"};
static const char values[20][12] = {"  0.6689678", "  0.7987556", "  0.9254199", "  0.6127932",
                                    "  0.8502498", "  0.0621672", "  0.9308014", "  0.9371002",
                                    "  0.6757172", "  0.1500516", "  0.3526987", "  0.7674378",
                                    "  0.9110678", "  0.6701275", "  0.8857367", "  0.8169180",
                                    "  0.8876425", "  0.5849102", "  0.2432410", "  0.6296768"};

/* Hands each piece, in order, to `out`. */
static void write_table(void (*out)(const char* bytes, size_t n)) {
  out(opening, sizeof opening - 1);
  for (int row = 0; row < 20; ++row) {
    out(rows[row], 4);
    out(" - ", 3);
    out(values[row], 11);
    out("\n", 1);
  }
  out(closing, sizeof closing - 1);
}

#endif
