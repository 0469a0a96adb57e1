#!/usr/bin/env bash
# Measures a whole run of aleatab_k09 against three floor programs and prints the ratios:
#   floor_stdio   the same 82 unbuffered writes through C stdio, formatted with snprintf (static)
#   floor_libc    the product's calls of its C library and nothing else, on that C library and
#                 linked as the product is: the same system calls, and the C library's own work
#   floor_calls   the product's own system calls, every one of a run with the same arguments,
#                 and nothing else: no C library, no computation
#   floor_raw     the same bytes in 82 write(2) calls and nothing else: the physical limit
# and, where the product is linked with musl, the same product linked with glibc
# (aleatab_k09_glibc) beside it. Then, where the build has Google Benchmark, the microbenchmarks
# of the images and the generator, and the integer arithmetic's draw against the x87's.
#
# Method (bench/README.md says more):
#   - every program runs pinned to one processor (taskset -c CPU), with an empty environment;
#   - rounds interleave the programs (A B C D, then B C D A, ...), each round timing each program
#     with a hyperfine of its own (RUNS runs after 5 warm-ups; its median wall time, mean CPU);
#   - a ratio is taken within each round (paired), and what is printed is the median of the
#     rounds' ratios with their quartiles; the programs' own times are medians over the rounds;
#   - instructions come from callgrind (the same count every time), peak memory from
#     bench/peak_rss over RSS_RUNS runs of each, interleaved, and page faults with it;
#   - the draw: DRAW_ROUNDS rounds of generator_draw in image_bench (x87) and image_bench_soft
#     (the integer arithmetic), in turn, the first of the pair alternating; the median and
#     quartiles of the rounds' soft / x87 ratios.
#
# usage: bench/run.sh [BUILD_DIR]
#   Without BUILD_DIR it builds the tests preset first and measures build/tests. A 32-bit build
#   (build/linux-i386, which has the benchmarks) is measured the same way, without the
#   microbenchmarks, which need Google Benchmark for its processor.
#   ROUNDS (default 40) rounds of RUNS (default 30) runs of each program; RSS_RUNS (default 15);
#   DRAW_ROUNDS (default 30); CPU (default: the last processor this shell may run on).
# The exit status is 1 when the programs do not write the same bytes, 2 when a program or tool is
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
draw_rounds=${DRAW_ROUNDS:-30}

for tool in hyperfine taskset awk; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed" >&2; exit 2; }
done
# The last processor of those this shell may run on, unless CPU names one.
allowed=$(taskset -pc $$ | sed 's/.*: //')
cpu=${CPU:-$(echo "$allowed" | tr ',' '\n' | tail -1 | sed 's/.*-//')}
pinned() { taskset -c "$cpu" "$@"; }

product=$build/aleatab_k09
glibc=$build/aleatab_k09_glibc
stdio_floor=$build/bench/floor_stdio
libc_floor=$build/bench/floor_libc
calls_floor=$build/bench/floor_calls
raw_floor=$build/bench/floor_raw
peak=$build/bench/peak_rss
image_bench=$build/bench/image_bench
image_bench_soft=$build/bench/image_bench_soft
for program in "$product" "$stdio_floor" "$libc_floor" "$calls_floor" "$raw_floor" "$peak"; do
  [ -x "$program" ] || { echo "run.sh: $program is missing (configure with ALEATAB_BENCH=ON)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
libc=$(sed -n 's/^ALEATAB_LIBC:STRING=//p' "$build/CMakeCache.txt")
# The processor the product is built for: the row of the table of platforms whose ELF header
# (machine, class) its own is.
source "$(dirname "$0")/../cmake/processors.sh"
machine=$(od -An -tu2 -j18 -N2 "$product" | tr -d ' '),$(od -An -tu1 -j4 -N1 "$product" | tr -d ' ')
processor=$machine
for row in $(platform_rows linux); do
  elf=$(platform_field "$row" elf)
  if [ "$(echo "$elf" | cut -d, -f1,2)" = "$machine" ]; then
    processor=$row
    break
  fi
done
programs=("$product")
names=("aleatab_k09")
labels=("aleatab_k09 (${libc:-glibc})")
if [ -x "$glibc" ]; then
  programs+=("$glibc"); names+=(aleatab_k09_glibc); labels+=("aleatab_k09 (glibc)")
fi
programs+=("$stdio_floor" "$libc_floor" "$calls_floor" "$raw_floor")
names+=(floor_stdio floor_libc floor_calls floor_raw)
labels+=(floor_stdio floor_libc floor_calls floor_raw)
count=${#programs[@]}
stdio_index=$((count - 4))
libc_index=$((count - 3))
calls_index=$((count - 2))
raw_index=$((count - 1))

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(basename "$build"), $processor, ${libc:-glibc}; every program pinned to processor $cpu (taskset -c $cpu)"

# The same bytes from every program.
for ((i = 0; i < count; i++)); do env -i "${programs[$i]}" >"$work/out.$i"; done
for ((i = 1; i < count; i++)); do
  if ! cmp -s "$work/out.0" "$work/out.$i"; then
    echo "run.sh: ${names[$i]} does not write the same bytes as aleatab_k09" >&2
    exit 1
  fi
done
echo "Same $(wc -c <"$work/out.0") bytes from all $count."

# The system calls, where strace is at hand: the writes of each program, and floor_calls and
# floor_libc against the product call by call, addresses and process numbers aside. musl writes an
# unbuffered stream with writev, one call per string or line, as glibc makes one write: both are
# counted.
calls_verdicts=("(strace not installed: not compared)")
if command -v strace >/dev/null; then
  trace() {  # the calls of program $1 after its exec, one a line, addresses as 0x?
    env -i strace -o "$work/strace" "$1" >/dev/null
    sed -E -e '1d' -e '/^\+\+\+|^\[ Process|^--- /d' -e 's/0x[0-9a-f]+/0x?/g' \
      -e 's/^(set_tid_address\(.*\) += )[0-9]+/\1?/' -e 's/\) += /) = /' "$work/strace"
  }
  writes=""
  for ((i = 0; i < count; i++)); do
    trace "${programs[$i]}" >"$work/calls.$i"
    n=$(grep -cE '^writev?\(1,' "$work/calls.$i" || true)
    total=$(wc -l <"$work/calls.$i")
    writes+="${names[$i]} $n of $total, "
  done
  echo "Writes to standard output, of all system calls: ${writes%, }."
  calls_verdicts=()
  for i in "$libc_index" "$calls_index"; do
    floor=${names[$i]}
    if cmp -s "$work/calls.0" "$work/calls.$i"; then
      calls_verdicts+=("$floor makes the product's $(wc -l <"$work/calls.0") system calls, in order, with the same arguments")
    else
      line=$({ cmp "$work/calls.0" "$work/calls.$i" 2>/dev/null || true; } |
        sed -n 's/.* line \([0-9]*\).*/\1/p')
      line=${line:-$(($(wc -l <"$work/calls.$i") + 1))}
      calls_verdicts+=("$floor DIFFERS from the product at call $line: product \"$(sed -n "${line}p" "$work/calls.0" | cut -c1-90)\", floor \"$(sed -n "${line}p" "$work/calls.$i" | cut -c1-90)\" (bench/$floor.c* follows the product)")
    fi
  done
fi
printf '%s.\n' "${calls_verdicts[@]}"

# Every program's file read afresh from the disk, once, so that all start from the same
# page-cache state (see peak_rss.c), and then run once before anything is measured.
"$peak" --evict "${programs[@]}"
for program in "${programs[@]}"; do env -i "$program" >/dev/null; done

if command -v valgrind >/dev/null; then
  instructions() {
    { env -i valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null || true; } |
      sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
  }
else
  instructions() { echo -; }
fi
for ((i = 0; i < count; i++)); do
  ir[$i]=$(instructions "${programs[$i]}")
  ir[$i]=${ir[$i]:--}
done

# Time: each round times the programs in a rotated order, so that no program always runs first.
# Each program gets a hyperfine of its own: within one hyperfine, a command timed after another
# comes out a few per cent slower than it does timed first, whichever it is.
hyperfine=$(command -v hyperfine)
for ((r = 0; r < rounds; r++)); do
  for ((k = 0; k < count; k++)); do
    program=${programs[$(((r + k) % count))]}
    if ! pinned env -i "$hyperfine" -N --style none --warmup 5 --runs "$runs" \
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
  for ((i = 0; i < count; i++)); do echo "${names[$i]} $(pinned "$peak" "${programs[$i]}")"; done
done >"$work/rss"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The lower and upper quartiles of numbers, one a line.
quartiles() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f-%.2f", v[int((NR + 3) / 4)], v[int((3 * NR + 3) / 4)] }'; }
column_of() { awk -v p="$1" -v c="$2" '$2 == p { print $c }' "$work/times"; }
round_ratios() {  # program $1's figure (column $3) over program $2's, one per round
  awk -v a="$1" -v b="$2" -v c="$3" '$2 == a { x[$1] = $c } $2 == b { y[$1] = $c }
    END { for (r in x) print x[r] / y[r] }' "$work/times"
}
# "1.23x (1.20-1.27)": the median of the rounds' ratios and its quartiles.
paired() { printf '%.2fx (%s)' "$(round_ratios "$@" | median)" "$(round_ratios "$@" | quartiles)"; }
for ((i = 0; i < count; i++)); do
  wall[$i]=$(column_of "${programs[$i]}" 3 | median)
  cpu_time[$i]=$(column_of "${programs[$i]}" 4 | median)
  rss[$i]=$(awk -v p="${names[$i]}" '$1 == p { print $2 }' "$work/rss" | median)
  rss_max[$i]=$(awk -v p="${names[$i]}" '$1 == p { print $2 }' "$work/rss" | sort -g | tail -1)
  faults[$i]=$(awk -v p="${names[$i]}" '$1 == p { print $3 }' "$work/rss" | median)
  faults_max[$i]=$(awk -v p="${names[$i]}" '$1 == p { print $3 }' "$work/rss" | sort -g | tail -1)
done
# "met" when the median is within the limit, "within noise" when the lower quartile is, else
# "MISSED".
verdict() {
  awk -v x="$1" -v q="$2" -v limit="$3" \
    'BEGIN { print (x <= limit) ? "met" : (q <= limit) ? "within noise" : "MISSED" }'
}
target() {  # the line of a wall-time target: program $1 over floor $2 at most $3 times
  local m q
  m=$(round_ratios "$1" "$2" 3 | median)
  q=$(round_ratios "$1" "$2" 3 | quartiles)
  printf '%.2fx (quartiles %s), %s' "$m" "$q" "$(verdict "$m" "${q%-*}" "$3")"
}

echo
echo "A whole run against the floors: $rounds rounds of $runs runs, pinned, empty environment;"
echo "ratios of wall time, each the median of the rounds' ratios (quartiles in brackets)"
printf '%-22s %11s %10s %10s %8s %19s %19s %19s %19s\n' "" instructions "wall time" "CPU time" \
  "max RSS" "vs floor_raw" "vs floor_calls" "vs floor_libc" "vs floor_stdio"
for ((i = 0; i < count; i++)); do
  vs=()
  for k in "$raw_index" "$calls_index" "$libc_index" "$stdio_index"; do
    if ((i == k)); then vs+=(-); else vs+=("$(paired "${programs[$i]}" "${programs[$k]}" 3)"); fi
  done
  printf '%-22s %11s %7.1f us %7.1f us %4s KiB %19s %19s %19s %19s\n' "${labels[$i]}" "${ir[$i]}" \
    "$(awk -v v="${wall[$i]}" 'BEGIN { print v * 1e6 }')" \
    "$(awk -v v="${cpu_time[$i]}" 'BEGIN { print v * 1e6 }')" "${rss[$i]}" "${vs[@]}"
done
echo "Targets of aleatab_k09 on $processor:"
echo "  wall time at most 1.35x floor_raw's: $(target "$product" "$raw_floor" 1.35)"
echo "  wall time at most 1.10x floor_calls's: $(target "$product" "$calls_floor" 1.10)"
echo "    (of which the C library's part, floor_libc: $(paired "$libc_floor" "$calls_floor" 3) floor_calls's;"
echo "    the product over it: $(paired "$product" "$libc_floor" 3) floor_libc's)"
echo "  wall time at most floor_stdio's: $(target "$product" "$stdio_floor" 1)"
if [ "${ir[0]}" != - ]; then
  echo "  instructions at most floor_stdio's: $(awk -v a="${ir[0]}" -v b="${ir[$stdio_index]}" \
    'BEGIN { printf "%.2fx, %s", a / b, (a <= b) ? "met" : "MISSED" }')"
fi
# The memory targets are x86-64's; another processor's figures are printed beside them.
if [ "$processor" = x86-64 ]; then
  echo "  max RSS at most 64 KiB: ${rss[0]} KiB, $(awk -v x="${rss[0]}" 'BEGIN { print (x <= 64) ? "met" : "MISSED" }') (highest of the runs: ${rss_max[0]} KiB)"
  echo "  page faults at most 10: ${faults[0]}, $(awk -v x="${faults[0]}" 'BEGIN { print (x <= 10) ? "met" : "MISSED" }') (highest of the runs: ${faults_max[0]})"
else
  echo "  max RSS ${rss[0]} KiB, page faults ${faults[0]} (the memory targets are x86-64's)"
fi
highest=$(for ((i = 0; i < count; i++)); do printf '%s %s KiB, ' "${names[$i]}" "${rss_max[$i]}"; done)
echo "(max RSS: the median of $rss_runs runs; the highest: ${highest%, })"
faulted=$(for ((i = 0; i < count; i++)); do printf '%s %s, ' "${names[$i]}" "${faults[$i]}"; done)
echo "(page faults from the exec on, minor and major: the median of $rss_runs runs: ${faulted%, })"

if [ ! -x "$image_bench" ]; then
  echo
  echo "No microbenchmarks in this build (Google Benchmark not found for its processor)."
  exit 0
fi

# The microbenchmarks, their repetitions interleaved at random.
echo
pinned "$image_bench" --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$work/micro.csv"
micro() { awk -F, -v n="\"$1_median\"" '$1 == n { print $4 }' "$work/micro.csv"; }
real=$(micro real_image); snprintf_time=$(micro real_snprintf); to_chars_real=$(micro real_to_chars)
int=$(micro integer_image); to_chars_int=$(micro integer_to_chars); draw=$(micro generator_draw)
echo "Microbenchmarks (median CPU time per call over 10 repetitions, pinned)"
awk -v a="$real" -v b="$snprintf_time" -v c="$to_chars_real" 'BEGIN {
  printf "  real image (3, 7, 0)  %6.1f ns   snprintf(\"%%11.7f\") %6.1f ns: %.2fx faster (target >= 3x: %s)\n", a, b, b / a, (b / a >= 3) ? "met" : "MISSED"
  printf "                                   to_chars fixed 7 + padding %6.1f ns: %.2fx its time\n", c, a / c }'
awk -v a="$int" -v b="$to_chars_int" 'BEGIN {
  printf "  integer image (4)     %6.1f ns   to_chars + padding %6.1f ns: %.2fx faster (target >= 1x: %s)\n", a, b, b / a, (b / a >= 1) ? "met" : "MISSED" }'
awk -v a="$draw" 'BEGIN { printf "  wichmann_hill         %6.1f ns per draw\n", a }'

# The draw in the integer arithmetic against the x87's: rounds of one run of each, in turn, the
# first of the pair alternating.
[ -x "$image_bench_soft" ] || exit 0
draw_time() {
  pinned "$1" --benchmark_filter='^generator_draw$' --benchmark_min_time=0.1 \
    --benchmark_format=csv 2>/dev/null | awk -F, '$1 == "\"generator_draw\"" { print $4 }'
}
for ((r = 0; r < draw_rounds; r++)); do
  if ((r % 2 == 0)); then x=$(draw_time "$image_bench"); s=$(draw_time "$image_bench_soft")
  else s=$(draw_time "$image_bench_soft"); x=$(draw_time "$image_bench"); fi
  echo "$x $s"
done >"$work/draws"
x87_draw=$(awk '{ print $1 }' "$work/draws" | median)
soft_draw=$(awk '{ print $2 }' "$work/draws" | median)
draw_ratio=$(awk '{ print $2 / $1 }' "$work/draws" | median)
draw_quartiles=$(awk '{ print $2 / $1 }' "$work/draws" | quartiles)
echo "The draw in the integer arithmetic against the x87's ($draw_rounds rounds, pinned, alternating):"
printf '  x87 %.1f ns, integer %.1f ns: %.3fx (quartiles %s; target at most 1.00x: %s)\n' \
  "$x87_draw" "$soft_draw" "$draw_ratio" "$draw_quartiles" "$(verdict "$draw_ratio" "${draw_quartiles%-*}" 1)"
