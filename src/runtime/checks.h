// The run-time checks: one entry point per check kind, each raising its identity with the
// location message "file:line check text".
#pragma once

struct check_kind {
  const struct exception_data* id;
  const char* text;
};

inline constexpr int check_kind_count = 28;
extern const check_kind check_kinds[check_kind_count];

// Every check kind by its two-digit number, for declaring and defining the entry points.
// clang-format off
#define ALEATAB_CHECK_KINDS(X)                                                      \
  X(00) X(01) X(02) X(03) X(04) X(05) X(06) X(07) X(08) X(09) X(10) X(11) X(12) X(13) \
  X(14) X(15) X(16) X(17) X(18) X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27)
// clang-format on

#define ALEATAB_DECLARE_RCHECK(n) [[noreturn]] void rcheck_##n(const char* file, int line);
ALEATAB_CHECK_KINDS(ALEATAB_DECLARE_RCHECK)
#undef ALEATAB_DECLARE_RCHECK
