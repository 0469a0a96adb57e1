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

# The product and the packages are on musl wherever Debian 12 ships it (every architecture but
# riscv64), and .ci/run installs it for each: a build that found none is on glibc, which outside
# CI is said and in CI is an error.
expect_musl() {  # PRESET DEBIAN_ARCHITECTURE
  if [ "$(sed -n 's/^ALEATAB_LIBC:STRING=//p' "build/$1/CMakeCache.txt")" != musl ]; then
    unavailable "musl for $1" "musl-dev:$2 is not installed: its program is on glibc"
  fi
}

cmake --workflow --preset tests
expect_musl tests amd64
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
  expect_musl linux-i686 i386
else
  unavailable "Linux i686" "i686-linux-gnu-g++ is not installed (Debian: g++-i686-linux-gnu)"
fi

# Every other Linux processor: its preset's name, its cross compiler, its emulator, its C library
# and its Debian architecture.
cross_builds=(
  "aarch64 aarch64-linux-gnu qemu-aarch64 musl arm64"
  "armel arm-linux-gnueabi qemu-arm musl armel"
  "armhf arm-linux-gnueabihf qemu-arm musl armhf"
  "mips64el mips64el-linux-gnuabi64 qemu-mips64el musl mips64el"
  "mipsel mipsel-linux-gnu qemu-mipsel musl mipsel"
  "ppc64el powerpc64le-linux-gnu qemu-ppc64le musl ppc64el"
  "s390x s390x-linux-gnu qemu-s390x musl s390x"
  "riscv64 riscv64-linux-gnu qemu-riscv64 glibc riscv64"
)
for build in "${cross_builds[@]}"; do
  read -r arch triple emulator libc debian_arch <<<"$build"
  if ! command -v "$triple-g++" >/dev/null; then
    unavailable "Linux $arch" "$triple-g++ is not installed (Debian: g++-$triple)"
  elif ! command -v "$emulator" >/dev/null && ! command -v "$emulator-static" >/dev/null; then
    unavailable "Linux $arch" "$emulator is not installed (Debian: qemu-user)"
  else
    cmake --workflow --preset "linux-$arch"
    if [ "$libc" = musl ]; then expect_musl "linux-$arch" "$debian_arch"; fi
  fi
done
