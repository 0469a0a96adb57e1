#!/usr/bin/env bash
# Measures a whole run of aleatab_k09 against the two floor programs and prints the ratios:
#   floor_stdio  the same 82 unbuffered writes through C stdio, formatted with snprintf (static)
#   floor_raw    the same bytes in the same 82 write(2) calls and nothing else (the physical limit)
# Instructions come from callgrind (the same count every time for the same binaries), CPU and
# wall time from hyperfine over interleaved rounds, peak memory from bench/peak_rss. Then the
# microbenchmarks of the images and the generator.
#
# usage: bench/run.sh [BUILD_DIR]
#   Without BUILD_DIR it builds the tests preset first (the benchmarks come with the tests) and
#   measures build/tests.
#   ROUNDS (default 40) rounds of RUNS (default 30) runs of each program; RSS_RUNS (default 15).
#   Many short rounds pair the programs closely in time, which is what keeps the ratios steady on
#   a machine that is busy with other work.
# Every program runs with an empty environment, so that the figures do not depend on the caller's.
# The exit status is 1 when the three programs do not write the same bytes, 2 when a tool is
# missing, and 0 otherwise: the targets are reported, not enforced.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ]; then
  build=$(cd "$1" && pwd)
else
  (cd "$root" && cmake --preset tests >/dev/null &&
    cmake --build --preset tests --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null)
  build=$root/build/tests
fi
rounds=${ROUNDS:-40}
runs=${RUNS:-30}
rss_runs=${RSS_RUNS:-15}

product=$build/aleatab_k09
floor=$build/bench/floor_stdio
raw=$build/bench/floor_raw
peak=$build/bench/peak_rss
image_bench=$build/bench/image_bench
for program in "$product" "$floor" "$raw" "$peak" "$image_bench"; do
  [ -x "$program" ] || { echo "run.sh: $program is missing (configure with ALEATAB_BENCH=ON)" >&2; exit 2; }
done
for tool in valgrind hyperfine awk; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
programs=("$product" "$floor" "$raw")
names=(aleatab_k09 floor_stdio floor_raw)

# The same bytes from all three, and, where strace is at hand, in the same 82 writes.
for i in 0 1 2; do env -i "${programs[$i]}" >"$work/out.$i"; done
if ! cmp -s "$work/out.0" "$work/out.1" || ! cmp -s "$work/out.0" "$work/out.2"; then
  echo "run.sh: the three programs do not write the same bytes" >&2
  exit 1
fi
writes="(strace not installed: not counted)"
if command -v strace >/dev/null; then
  writes=""
  for i in 0 1 2; do
    n=$(env -i strace -f -e trace=write -o "$work/strace.$i" "${programs[$i]}" >/dev/null && grep -c '^[0-9]* *write(1,' "$work/strace.$i" || true)
    writes+="${names[$i]} $n, "
  done
  writes=${writes%, }
fi
echo "Same $(wc -c <"$work/out.0") bytes from all three; writes to standard output: $writes."

# Every program's file read afresh from the disk, once, so that all three start from the same
# page-cache state (see peak_rss.c), and then run once before anything is measured.
"$peak" --evict "${programs[@]}"
for program in "${programs[@]}"; do env -i "$program" >/dev/null; done

instructions() {
  env -i valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}
for i in 0 1 2; do ir[$i]=$(instructions "${programs[$i]}"); done

# Time: each round times the three in a rotated order, so that no program always runs first, and
# the ratios are taken within a round (paired), then their median over the rounds. Each program
# gets a hyperfine of its own: within one hyperfine, a command timed after another comes out a few
# per cent slower than it does timed first, whichever it is.
for ((r = 0; r < rounds; r++)); do
  for k in 0 1 2; do
    program=${programs[$(((r + k) % 3))]}
    if ! env -i "$(command -v hyperfine)" -N --style none --warmup 5 --runs "$runs" \
      --export-csv "$work/round.csv" "$program" >/dev/null 2>"$work/hyperfine.err"; then
      cat "$work/hyperfine.err" >&2
      exit 2
    fi
    # round, program, median wall time, mean CPU time (user + system)
    awk -F, -v r="$r" 'NR > 1 { print r, $1, $4, $5 + $6 }' "$work/round.csv"
  done
done >"$work/times"

# Peak memory: RSS_RUNS runs of each, interleaved.
for ((k = 0; k < rss_runs; k++)); do
  for i in 0 1 2; do echo "${names[$i]} $("$peak" "${programs[$i]}")"; done
done >"$work/rss"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_of() { awk -v p="$1" -v c="$2" '$2 == p { print $c }' "$work/times"; }
paired() { round_ratios "$@" | median; }
round_ratios() {  # program $1's figure (column $3) over program $2's, one per round
  awk -v a="$1" -v b="$2" -v c="$3" '$2 == a { x[$1] = $c } $2 == b { y[$1] = $c }
    END { for (r in x) print x[r] / y[r] }' "$work/times" | sort -g
}
quartiles() {  # the lower and upper quartiles of the round ratios
  round_ratios "$@" | awk '{ v[NR] = $1 } END { printf "%.2f-%.2f", v[int((NR + 3) / 4)], v[int((3 * NR + 3) / 4)] }'
}
for i in 0 1 2; do
  wall[$i]=$(column_of "${programs[$i]}" 3 | median)
  cpu[$i]=$(column_of "${programs[$i]}" 4 | median)
  rss[$i]=$(awk -v p="${names[$i]}" '$1 == p { print $2 }' "$work/rss" | median)
  rss_max[$i]=$(awk -v p="${names[$i]}" '$1 == p { print $2 }' "$work/rss" | sort -g | tail -1)
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
verdict() { awk -v x="$1" 'BEGIN { print (x <= 1.0) ? "met" : "MISSED" }'; }
# A time is within noise when a quarter of the rounds or more have the product at or below the floor.
time_verdict() {
  awk -v x="$1" -v q="${2%-*}" 'BEGIN { print (x <= 1.0) ? "met" : (q <= 1.0) ? "within noise" : "MISSED" }'
}

echo
echo "aleatab_k09 against the floors: $rounds rounds of $runs runs, empty environment"
printf '%-16s %14s %14s %14s %11s %11s  %s\n' "" aleatab_k09 floor_stdio floor_raw "vs stdio" "vs raw" "target: vs stdio <= 1.00x"
printf '%-16s %14s %14s %14s %11s %11s  %s\n' instructions "${ir[0]}" "${ir[1]}" "${ir[2]}" \
  "$(ratio "${ir[0]}" "${ir[1]}")" "$(ratio "${ir[0]}" "${ir[2]}")" \
  "$(verdict "$(awk -v a="${ir[0]}" -v b="${ir[1]}" 'BEGIN { print a / b }')")"
for figure in wall cpu; do
  if [ $figure = wall ]; then column=3; label="wall time"; values=("${wall[@]}"); else column=4; label="CPU time"; values=("${cpu[@]}"); fi
  vs_floor=$(paired "$product" "$floor" $column)
  vs_raw=$(paired "$product" "$raw" $column)
  printf '%-16s %11.1f us %11.1f us %11.1f us %11s %11s  %s (quartiles of the rounds %s)\n' "$label" \
    "$(awk -v v="${values[0]}" 'BEGIN { print v * 1e6 }')" \
    "$(awk -v v="${values[1]}" 'BEGIN { print v * 1e6 }')" \
    "$(awk -v v="${values[2]}" 'BEGIN { print v * 1e6 }')" \
    "$(ratio "$vs_floor" 1)" "$(ratio "$vs_raw" 1)" \
    "$(time_verdict "$vs_floor" "$(quartiles "$product" "$floor" $column)")" \
    "$(quartiles "$product" "$floor" $column)"
done
printf '%-16s %10s KiB %10s KiB %10s KiB %11s %11s  %s (highest: %s, %s, %s KiB)\n' "max RSS" \
  "${rss[0]}" "${rss[1]}" "${rss[2]}" "$(ratio "${rss[0]}" "${rss[1]}")" "$(ratio "${rss[0]}" "${rss[2]}")" \
  "$(verdict "$(awk -v a="${rss[0]}" -v b="${rss[1]}" 'BEGIN { print a / b }')")" \
  "${rss_max[0]}" "${rss_max[1]}" "${rss_max[2]}"
echo "(time: medians over the rounds of each round's median wall time and mean CPU time; the"
echo " ratios are paired, taken within each round, then their median; max RSS: the median of"
echo " $rss_runs runs)"

# The microbenchmarks, their repetitions interleaved at random.
echo
"$image_bench" --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$work/micro.csv"
micro() { awk -F, -v n="\"$1_median\"" '$1 == n { print $4 }' "$work/micro.csv"; }
real=$(micro real_image); snprintf_time=$(micro real_snprintf); to_chars_real=$(micro real_to_chars)
int=$(micro integer_image); to_chars_int=$(micro integer_to_chars); draw=$(micro generator_draw)
echo "Microbenchmarks (median CPU time per call over 10 repetitions)"
awk -v a="$real" -v b="$snprintf_time" -v c="$to_chars_real" 'BEGIN {
  printf "  real image (3, 7, 0)  %6.1f ns   snprintf(\"%%11.7f\") %6.1f ns: %.2fx faster (target >= 3x: %s)\n", a, b, b / a, (b / a >= 3) ? "met" : "MISSED"
  printf "                                   to_chars fixed 7 + padding %6.1f ns: %.2fx its time\n", c, a / c }'
awk -v a="$int" -v b="$to_chars_int" 'BEGIN {
  printf "  integer image (4)     %6.1f ns   to_chars + padding %6.1f ns: %.2fx faster (target >= 1x: %s)\n", a, b, b / a, (b / a >= 1) ? "met" : "MISSED" }'
awk -v a="$draw" 'BEGIN { printf "  wichmann_hill         %6.1f ns per draw\n", a }'
