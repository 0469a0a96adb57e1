#!/usr/bin/env bash
# Builds and runs every test, for every processor:
#   Linux x86-64   the quick suite with the package's checks (and the Windows program under
#                  Wine, cross-built from that build), the long checks, the sanitized build and a
#                  short fuzzing run;
#   Linux i686     the whole suite of its cross build, run here;
#   every other Linux processor (aarch64, armel, armhf, mips64el, mipsel, ppc64el, s390x,
#                  riscv64): the quick suite of its cross build, under qemu-user.
# What a missing tool cannot run is skipped and said so, never counted as passed; in CI
# (CI=true), where .ci/run installs every tool, a tool that is missing or cannot be used fails
# the run instead.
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

cmake --workflow --preset tests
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

if command -v i686-linux-gnu-g++ >/dev/null; then
  cmake --workflow --preset linux-i686
else
  unavailable "Linux i686" "i686-linux-gnu-g++ is not installed (Debian: g++-i686-linux-gnu)"
fi

# Every other Linux processor: its Debian architecture, its cross compiler, its emulator.
cross_builds=(
  "aarch64 aarch64-linux-gnu qemu-aarch64"
  "armel arm-linux-gnueabi qemu-arm"
  "armhf arm-linux-gnueabihf qemu-arm"
  "mips64el mips64el-linux-gnuabi64 qemu-mips64el"
  "mipsel mipsel-linux-gnu qemu-mipsel"
  "ppc64el powerpc64le-linux-gnu qemu-ppc64le"
  "s390x s390x-linux-gnu qemu-s390x"
  "riscv64 riscv64-linux-gnu qemu-riscv64"
)
for build in "${cross_builds[@]}"; do
  read -r arch triple emulator <<<"$build"
  if ! command -v "$triple-g++" >/dev/null; then
    unavailable "Linux $arch" "$triple-g++ is not installed (Debian: g++-$triple)"
  elif ! command -v "$emulator" >/dev/null && ! command -v "$emulator-static" >/dev/null; then
    unavailable "Linux $arch" "$emulator is not installed (Debian: qemu-user)"
  else
    cmake --workflow --preset "linux-$arch"
  fi
done
