/* The floor: the table program as a plain C program would write it. The same 82 unbuffered
 * writes through C stdio (fwrite per piece, snprintf for the two numbers), the values computed
 * with the same generator and the same roundings as src/table/generator.cpp, no checks beyond
 * the result of each write. Linked statically, like the product. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static const char opening[] = "Debut d'execution du programme Ada ALEATAB_K09\n";
static const char closing[] = "Fin   d'execution du programme Ada ALEATAB_K09\n";

static int32_t rx = 10001, ry = 20001, rz = 30001;

static void advance(int32_t* s, int64_t a, int64_t b, int64_t c) {
  const int64_t m = ((*s % b) + b) % b;
  int64_t v = a * m - a * b - 2 * (*s / b);
  if (v < 0) v += c;
  *s = (int32_t)v;
}

/* Extended real for the quotients and sums, Single real at the same three points. */
static float wichmann_hill(void) {
  advance(&rx, 171, 177, 30269);
  advance(&ry, 172, 176, 30307);
  advance(&rz, 170, 178, 30323);
  const float q1 = (float)((long double)rx / 30269.0f);
  const float q2 = (float)((long double)ry / 30307.0f + q1);
  const float w = (float)((long double)rz / 30323.0f + q2);
  const long double d = (long double)w - 0.5L;
  const int32_t n = (int32_t)(d >= 0 ? d + 0.5L : d - 0.5L);
  return (float)((long double)w - (float)n);
}

static void out(const void* bytes, size_t n) {
  if (fwrite(bytes, n, 1, stdout) != 1) exit(1);
}

int main(void) {
  char buf[32];
  setvbuf(stdout, NULL, _IONBF, 0);
  out(opening, sizeof opening - 1);
  for (int row = 1; row <= 20; ++row) {
    const float v = wichmann_hill();
    out(buf, (size_t)snprintf(buf, sizeof buf, "%4d", row));
    out(" - ", 3);
    out(buf, (size_t)snprintf(buf, sizeof buf, "%11.7f", (double)v));
    out("\n", 1);
  }
  out(closing, sizeof closing - 1);
  return 0;
}
