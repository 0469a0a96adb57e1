#!/usr/bin/env bash
# Installs, with Debian's apt-get, what one use of this tree needs and the machine lacks, and
# nothing else: a machine that has it all gets no apt-get run and no line of output.
#   bash setup.sh program      the program as released (the README's first command)
#   bash setup.sh tests        every suite of tests/run_all.sh (the README's second command)
#   bash setup.sh ci           what CI adds to those (.ci/run): the benchmarks' timer and debootstrap
# Several modes may be given. Run as root it calls apt-get itself; otherwise through sudo.
set -euo pipefail
cd "$(dirname "$0")"

if [ $# -eq 0 ]; then
  echo "usage: bash setup.sh program|tests|ci..." >&2
  exit 2
fi
if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "setup.sh: this machine has no apt-get; install the packages that README.md names yourself" >&2
  exit 1
fi

native=$(dpkg --print-architecture)
packages=()
architectures=()

source cmake/processors.sh
host=$(platform_rows linux | head -n 1)

# The program: the compiler, CMake and Ninja (the presets' generator), and the C library of this
# machine's row of the table of platforms (cmake/processors.tsv; its first Linux row is this
# machine's): musl where it is on musl.
program_packages() {
  packages+=(cmake ninja-build)
  add_row_packages "$host" compiler
  [ "$(platform_field "$host" libc)" = musl ] && packages+=("musl-dev:$native")
  return 0
}

# add_row_packages ROW COLUMN...: the packages that those columns of the row name; one of another
# architecture (wine32:i386) adds that architecture to dpkg's.
add_row_packages() {
  local row=$1 column package
  shift
  for column in "$@"; do
    for package in $(platform_field "$row" "$column" | tr ',' ' '); do
      packages+=("$package")
      [[ $package == *:* ]] && architectures+=("${package#*:}")
    done
  done
  return 0
}

# Every suite: GoogleTest and Google Benchmark; for every other row of the table its compiler and
# its emulator and, where its program is on musl, musl-dev of its own Debian architecture (riscv64
# is none of Debian 12's, which has no musl for it); zip for the Windows zips; memcheck with the C
# library's symbols it needs; the manual page's renderer; clang with libFuzzer; lintian and
# dpkg-dev's tools for the packages' checks, which dpkg-deb writes.
tests_packages() {
  program_packages
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev)
  local row
  for row in $(platform_rows); do
    [ "$row" = "$host" ] && continue
    add_row_packages "$row" compiler emulator_packages
    if [ "$(platform_field "$row" libc)" = musl ]; then
      architectures+=("$row")
      packages+=("musl-dev:$row")
    fi
  done
  packages+=(zip valgrind libc6-dbg groff-base clang libclang-rt-14-dev lintian dpkg-dev)
}

# CI's own steps: the benchmarks' timer, and the fresh Debian system of tests/fresh_machine.sh.
ci_packages() {
  packages+=(hyperfine debootstrap)
}

for mode in "$@"; do
  case $mode in
    program) program_packages ;;
    tests) tests_packages ;;
    ci) ci_packages ;;
    *)
      echo "setup.sh: unknown mode $mode (program, tests or ci)" >&2
      exit 2
      ;;
  esac
done

missing_architectures=()
known=" $native $(dpkg --print-foreign-architectures | tr '\n' ' ') "
for a in $(printf '%s\n' "${architectures[@]}" | sort -u); do
  [[ $known == *" $a "* ]] || missing_architectures+=("$a")
done
missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null | grep -qx installed || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_architectures[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as=()
  how="as root"
elif command -v sudo >/dev/null; then
  as=(sudo)
  how="through sudo"
else
  echo "setup.sh: ${missing[*]} missing; run this as root or install sudo" >&2
  exit 1
fi
echo "setup.sh: installing ${missing[*]} with apt-get $how"
for a in "${missing_architectures[@]}"; do
  "${as[@]}" dpkg --add-architecture "$a"
done
# Another apt or dpkg (an unattended upgrade, a provisioning step) may hold the package manager's
# lock: wait for it, up to ten minutes, rather than fail.
apt=("${as[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
"${apt[@]}" update -q
"${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
