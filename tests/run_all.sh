#!/usr/bin/env bash
# Builds and runs every test: the quick suite (Linux and, where the cross compiler and Wine are
# installed, the Windows program), the long checks, the sanitized build and a short fuzzing run.
# What a missing tool cannot run is skipped and said so, never counted as passed.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset release
cmake --workflow --preset long
cmake --workflow --preset sanitize

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$probe/probe.cpp"
if command -v clang++ >/dev/null &&
  clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  tests/fuzz/run_fuzzers.sh "${ALEATAB_FUZZ_SECONDS:-15}"
else
  echo "fuzzing skipped: clang++ with libFuzzer is not installed (Debian: clang libclang-rt-14-dev)"
fi
