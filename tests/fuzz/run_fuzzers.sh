#!/usr/bin/env bash
# Builds the fuzz targets and runs each one for a while (seconds per target, 15 by default; more
# arguments go to every fuzzer). The corpora grow in build/fuzz/corpus, and an input that breaks
# an invariant is kept in build/fuzz/findings and ends the script with a failure.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-15}
shift || true

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
mkdir -p build/fuzz/findings
for target in real_image_fuzz real_image_fuzz_soft integer_image_fuzz location_message_fuzz; do
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "$target: ${seconds} s"
  log=build/fuzz/$target.log
  status=0
  build/fuzz/tests/fuzz/$target -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build/fuzz/findings/$target- "$@" "$corpus" >"$log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|invariant failed)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 30 "$log"
    exit "$status"
  fi
done
