// The program's main procedure: an opening banner, twenty rows of drawn values, a closing banner.
#pragma once

#include <cstdint>

#include "table/generator.h"
#include "textout/channel.h"

inline constexpr const char* opening_banner = "Debut d'execution du programme Ada ALEATAB_K09";
inline constexpr const char* closing_banner = "Fin   d'execution du programme Ada ALEATAB_K09";
inline constexpr const char* separator = " - ";
inline constexpr int table_rows = 20;

// The integer output for row numbers and the real output for drawn values, on current_output.
void iio_put(std::int32_t item, field width, number_base base = 10);
void fio_put(float item, field fore, field aft, field exp);

// One table row: draws first, then writes the row number, the separator and the value.
void put_row(generator_state& state, std::int32_t n);

void aleatab_k09();
