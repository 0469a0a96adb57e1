#!/usr/bin/env bash
# Measures a whole run of aleatab_k09 against the two floor programs and prints the ratios:
#   floor_stdio        the same 82 unbuffered writes through C stdio, formatted with snprintf
#                      (static, glibc)
#   floor_raw          the same bytes in the same 82 write(2) calls and nothing else (the
#                      physical limit)
# and, where the product is linked with musl, the same product linked with glibc
# (aleatab_k09_glibc) beside it.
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
# The exit status is 1 when the programs do not write the same bytes, 2 when a tool is missing,
# and 0 otherwise: the targets are reported, not enforced.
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
glibc=$build/aleatab_k09_glibc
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
libc=$(sed -n 's/^ALEATAB_LIBC:STRING=//p' "$build/CMakeCache.txt")
programs=("$product")
names=("aleatab_k09")
labels=("aleatab_k09 (${libc:-glibc})")
if [ -x "$glibc" ]; then
  programs+=("$glibc"); names+=(aleatab_k09_glibc); labels+=("aleatab_k09 (glibc)")
fi
programs+=("$floor" "$raw"); names+=(floor_stdio floor_raw); labels+=(floor_stdio floor_raw)
count=${#programs[@]}
floor_index=$((count - 2))
raw_index=$((count - 1))

# The same bytes from every program, and, where strace is at hand, in the same 82 writes. musl
# writes an unbuffered stream with writev, one call per string or line as glibc makes one write:
# both are counted.
for ((i = 0; i < count; i++)); do env -i "${programs[$i]}" >"$work/out.$i"; done
for ((i = 1; i < count; i++)); do
  if ! cmp -s "$work/out.0" "$work/out.$i"; then
    echo "run.sh: ${names[$i]} does not write the same bytes as aleatab_k09" >&2
    exit 1
  fi
done
writes="(strace not installed: not counted)"
if command -v strace >/dev/null; then
  writes=""
  for ((i = 0; i < count; i++)); do
    n=$(env -i strace -f -e trace=write,writev -o "$work/strace.$i" "${programs[$i]}" >/dev/null &&
      grep -cE '^[0-9]* *writev?\(1,' "$work/strace.$i" || true)
    v=$(grep -cE '^[0-9]* *writev\(1,' "$work/strace.$i" || true)
    if [ "$v" -gt 0 ]; then n="$n (writev)"; fi
    writes+="${names[$i]} $n, "
  done
  writes=${writes%, }
fi
echo "Same $(wc -c <"$work/out.0") bytes from all $count; writes to standard output: $writes."

# Every program's file read afresh from the disk, once, so that all start from the same
# page-cache state (see peak_rss.c), and then run once before anything is measured.
"$peak" --evict "${programs[@]}"
for program in "${programs[@]}"; do env -i "$program" >/dev/null; done

instructions() {
  env -i valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}
for ((i = 0; i < count; i++)); do ir[$i]=$(instructions "${programs[$i]}"); done

# Time: each round times the programs in a rotated order, so that no program always runs first,
# and the ratios are taken within a round (paired), then their median over the rounds. Each
# program gets a hyperfine of its own: within one hyperfine, a command timed after another comes
# out a few per cent slower than it does timed first, whichever it is.
for ((r = 0; r < rounds; r++)); do
  for ((k = 0; k < count; k++)); do
    program=${programs[$(((r + k) % count))]}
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
  for ((i = 0; i < count; i++)); do echo "${names[$i]} $("$peak" "${programs[$i]}")"; done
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
for ((i = 0; i < count; i++)); do
  wall[$i]=$(column_of "${programs[$i]}" 3 | median)
  cpu[$i]=$(column_of "${programs[$i]}" 4 | median)
  rss[$i]=$(awk -v p="${names[$i]}" '$1 == p { print $2 }' "$work/rss" | median)
  rss_max[$i]=$(awk -v p="${names[$i]}" '$1 == p { print $2 }' "$work/rss" | sort -g | tail -1)
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
at_most() { awk -v x="$1" -v limit="$2" 'BEGIN { print (x <= limit) ? "met" : "MISSED" }'; }
# A time is within noise when a quarter of the rounds or more have it at or below the limit.
time_verdict() {
  awk -v x="$1" -v q="${2%-*}" -v limit="$3" \
    'BEGIN { print (x <= limit) ? "met" : (q <= limit) ? "within noise" : "MISSED" }'
}

echo
echo "A whole run against the floors: $rounds rounds of $runs runs, empty environment"
printf '%-22s %12s %12s %12s %9s %11s %11s %11s\n' "" instructions "wall time" "CPU time" "max RSS" \
  "wall vs raw" "CPU vs raw" "vs stdio"
for ((i = 0; i < count; i++)); do
  if ((i == raw_index)); then vs_raw=(- -); else
    vs_raw=("$(ratio "$(paired "${programs[$i]}" "$raw" 3)" 1)" "$(ratio "$(paired "${programs[$i]}" "$raw" 4)" 1)")
  fi
  if ((i == floor_index)); then vs_stdio=-; else
    vs_stdio=$(ratio "$(paired "${programs[$i]}" "$floor" 3)" 1)
  fi
  printf '%-22s %12s %9.1f us %9.1f us %5s KiB %11s %11s %11s\n' "${labels[$i]}" "${ir[$i]}" \
    "$(awk -v v="${wall[$i]}" 'BEGIN { print v * 1e6 }')" \
    "$(awk -v v="${cpu[$i]}" 'BEGIN { print v * 1e6 }')" "${rss[$i]}" \
    "${vs_raw[0]}" "${vs_raw[1]}" "$vs_stdio"
done
vs_raw_wall=$(paired "$product" "$raw" 3)
vs_floor_wall=$(paired "$product" "$floor" 3)
echo "Targets of aleatab_k09:"
echo "  wall time at most 1.60x floor_raw's: $(ratio "$vs_raw_wall" 1), $(time_verdict "$vs_raw_wall" "$(quartiles "$product" "$raw" 3)" 1.6) (quartiles of the rounds $(quartiles "$product" "$raw" 3))"
echo "  max RSS at most 256 KiB: ${rss[0]} KiB, $(at_most "${rss[0]}" 256) (highest of the runs: ${rss_max[0]} KiB)"
echo "  wall time at most floor_stdio's: $(ratio "$vs_floor_wall" 1), $(time_verdict "$vs_floor_wall" "$(quartiles "$product" "$floor" 3)" 1) (quartiles of the rounds $(quartiles "$product" "$floor" 3))"
echo "  instructions at most floor_stdio's: $(ratio "${ir[0]}" "${ir[$floor_index]}"), $(at_most "$(awk -v a="${ir[0]}" -v b="${ir[$floor_index]}" 'BEGIN { print a / b }')" 1)"
echo "(time: medians over the rounds of each round's median wall time and mean CPU time; the"
echo " ratios are paired, taken within each round, then their median; max RSS: the median of"
highest=$(for ((i = 0; i < count; i++)); do printf '%s %s KiB, ' "${names[$i]}" "${rss_max[$i]}"; done)
echo " $rss_runs runs; the highest: ${highest%, })"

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
