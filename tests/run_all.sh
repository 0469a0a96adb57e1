#!/usr/bin/env bash
# Builds and runs every test, for every processor:
#   Linux x86-64   the quick suite with the package's checks (and the Windows program under
#                  Wine, cross-built from that build), its package alone (package-amd64), the
#                  long checks, the sanitized build and a short fuzzing run;
#   every other Linux processor of cmake/processors.tsv: the suite of its cross build (i386's
#                  run here, the others' under qemu-user), and where it runs here its package
#                  alone (package-<architecture>: the program without the tests, cpack).
# What a missing tool cannot run is skipped and said so, never counted as passed; in CI
# (CI=true), where `setup.sh tests` has installed every tool, a tool that is missing or cannot be
# used fails the run instead.
set -euo pipefail
cd "$(dirname "$0")/.."

in_ci() { [ "${CI:-}" = true ]; }
# unavailable WHAT WHY: a skip outside CI, an error in it.
unavailable() {
  if in_ci; then
    echo "error: $1 cannot run in CI: $2" >&2
    exit 1
  fi
  echo "$1 skipped: $2"
}

# Every build and every suite as parallel as the processors this script may use allow (nproc counts
# those of its affinity mask), and no more; a caller's own figures win.
jobs=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$jobs}

# The program and the packages are on the C library that the table names for the processor: musl
# wherever Debian 12 ships it, and `setup.sh tests` installs it for each: a build that found none
# is on glibc, which outside CI is said and in CI is an error.
expect_musl() {  # PRESET DEBIAN_ARCHITECTURE
  if [ "$(sed -n 's/^ALEATAB_LIBC:STRING=//p' "build/$1/CMakeCache.txt")" != musl ]; then
    unavailable "musl for $1" "musl-dev:$2 is not installed: its program is on glibc"
  fi
}

# The package of an architecture alone (package-<architecture>: the program without its tests,
# then cpack) is the package that its test build made and tested: the same bytes. Checked on the
# rows that run here without an emulator: every package preset is written from one template
# (cmake/write_presets.cmake), and every row's package is built twice and compared by the long
# checks' reproducible_build, so on a machine of two processors the other rows would add a build
# each and check nothing more.
same_package() {  # DEBIAN_ARCHITECTURE TEST_PRESET
  cmake --workflow --preset "package-$1"
  cmp "build/package-$1/packages/aleatab-k09_1.0_$1.deb" \
    "build/$2/tests/package/out/aleatab-k09_1.0_$1.deb"
}

# The table of platforms (cmake/processors.tsv): its first Linux row is this machine's, whose
# suite and package are the tests preset's.
source cmake/processors.sh
mapfile -t rows < <(platform_rows linux)
host=${rows[0]}

cmake --workflow --preset tests
[ "$(platform_field "$host" libc)" = musl ] && expect_musl tests "$host"
same_package "$host" tests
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
  unavailable fuzzing "clang++ with libFuzzer is not installed (Debian: clang libclang-rt-14-dev)"
fi

# Every other Linux processor, a row of the table each.
for arch in "${rows[@]:1}"; do
  triplet=$(platform_field "$arch" triplet)
  libc=$(platform_field "$arch" libc)
  emulator=$(platform_field "$arch" emulator)
  emulator=${emulator%% *}
  if ! command -v "$triplet-g++" >/dev/null; then
    unavailable "Linux $arch" "$triplet-g++ is not installed (Debian: g++-$triplet)"
  elif [ -n "$emulator" ] && ! command -v "$emulator" >/dev/null &&
    ! command -v "$emulator-static" >/dev/null; then
    unavailable "Linux $arch" "$emulator is not installed (Debian: $(platform_field "$arch" emulator_packages))"
  else
    cmake --workflow --preset "linux-$arch"
    if [ "$libc" = musl ]; then expect_musl "linux-$arch" "$arch"; fi
    if [ -z "$emulator" ]; then same_package "$arch" "linux-$arch"; fi
  fi
done
