// The run-time checks: one entry point per check kind, each raising its identity with the
// location message "file:line check text".
#pragma once

struct check_kind {
  const struct exception_data* id;
  const char* text;
};

inline constexpr int check_kind_count = 28;
extern const check_kind check_kinds[check_kind_count];

#define ALEATAB_RCHECK(n) [[noreturn]] void rcheck_##n(const char* file, int line);
ALEATAB_RCHECK(00)
ALEATAB_RCHECK(01)
ALEATAB_RCHECK(02)
ALEATAB_RCHECK(03)
ALEATAB_RCHECK(04)
ALEATAB_RCHECK(05)
ALEATAB_RCHECK(06)
ALEATAB_RCHECK(07)
ALEATAB_RCHECK(08)
ALEATAB_RCHECK(09)
ALEATAB_RCHECK(10)
ALEATAB_RCHECK(11)
ALEATAB_RCHECK(12)
ALEATAB_RCHECK(13)
ALEATAB_RCHECK(14)
ALEATAB_RCHECK(15)
ALEATAB_RCHECK(16)
ALEATAB_RCHECK(17)
ALEATAB_RCHECK(18)
ALEATAB_RCHECK(19)
ALEATAB_RCHECK(20)
ALEATAB_RCHECK(21)
ALEATAB_RCHECK(22)
ALEATAB_RCHECK(23)
ALEATAB_RCHECK(24)
ALEATAB_RCHECK(25)
ALEATAB_RCHECK(26)
ALEATAB_RCHECK(27)
#undef ALEATAB_RCHECK
