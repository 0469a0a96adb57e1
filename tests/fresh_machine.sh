#!/usr/bin/env bash
# The README's two commands on a fresh machine: a minimal Debian 12 (debootstrap's minbase, which
# has neither a compiler nor CMake), the committed tree cloned into it, both commands run there
# as root. The first must print the table, the second end with every suite passed and none
# skipped, and then the set-up must find nothing left to install. It prints the time of each.
#   bash tests/fresh_machine.sh [--first]   (as root; the system is made in build/fresh-machine)
# --first runs the first command alone (CI's run: the second repeats all of CI's suites, which on
# a machine of two processors would take hours).
# It needs root, debootstrap, a mount namespace and the Debian archive this machine's apt uses
# (its mirror and proxy are passed on); where one is missing it is skipped, and says why. In CI
# (CI=true) that is an error instead. ALEATAB_FRESH_KEEP=1 keeps the system after a pass; a
# failed one is always kept.
set -euo pipefail
cd "$(dirname "$0")/.."
source_tree=$PWD
work=$source_tree/build/fresh-machine
root=$work/root
clone=/root/aleatab_k09

unavailable() {
  if [ "${CI:-}" = true ]; then
    echo "error: the fresh machine cannot run in CI: $1" >&2
    exit 1
  fi
  echo "fresh machine skipped: $1"
  exit 0
}

# The 22 lines of every run.
expected_table() {
  cat <<'EOF'
Debut d'execution du programme Ada ALEATAB_K09
   1 -   0.6689678
   2 -   0.7987556
   3 -   0.9254199
   4 -   0.6127932
   5 -   0.8502498
   6 -   0.0621672
   7 -   0.9308014
   8 -   0.9371002
   9 -   0.6757172
  10 -   0.1500516
  11 -   0.3526987
  12 -   0.7674378
  13 -   0.9110678
  14 -   0.6701275
  15 -   0.8857367
  16 -   0.8169180
  17 -   0.8876425
  18 -   0.5849102
  19 -   0.2432410
  20 -   0.6296768
Fin   d'execution du programme Ada ALEATAB_K09
EOF
}

# Runs a command in the fresh system as its root user would, from a login's environment: only
# the build's parallelism and the proxy of this machine are passed on.
in_fresh_system() {
  local pass=() name
  for name in CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL http_proxy https_proxy no_proxy; do
    [ -n "${!name:-}" ] && pass+=("$name=${!name}")
  done
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb USER=root LOGNAME=root SHELL=/bin/bash \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${pass[@]}" \
    /bin/bash -c "cd $clone && $1"
}

seconds_since() {
  echo "$(date +%s.%N) $1" | awk '{printf "%.0f", $1 - $2}'
}

only_first=${ALEATAB_FRESH_FIRST:-}
[ "${1:-}" = --first ] && only_first=1
export ALEATAB_FRESH_FIRST=$only_first

# The second half runs in a mount namespace of its own: what it mounts in the fresh system goes
# when it ends, whatever way it ends.
if [ "${1:-}" = --in-namespace ]; then
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"
  # Packages downloaded once serve the next fresh system too.
  mount --bind "$work/archives" "$root/var/cache/apt/archives"

  mapfile -t commands < <(awk '/^```/ { if (++fence == 2) exit; next } fence == 1' README.md)
  if [ ${#commands[@]} -ne 2 ]; then
    echo "error: the README's first code block holds ${#commands[@]} lines, not its two commands" >&2
    exit 1
  fi
  failed=0
  # timed WHICH COMMAND: runs it with its output in WHICH.log, and leaves its time in elapsed; a
  # status other than 0 fails the run.
  timed() {
    local start status=0
    start=$(date +%s.%N)
    in_fresh_system "$2" >"$work/$1.log" 2>&1 || status=$?
    elapsed=$(seconds_since "$start")
    if [ $status -ne 0 ]; then
      echo "error: the $1 command ended with status $status ($work/$1.log)" >&2
      failed=1
    fi
    return $status
  }
  if timed first "${commands[0]}" &&
    ! diff <(expected_table) <(tail -n 22 "$work/first.log") >/dev/null; then
    echo "error: the first command's output does not end with the table ($work/first.log)" >&2
    failed=1
  fi
  first_time=$elapsed
  second_time=-
  modes="program"
  if [ -z "$only_first" ]; then
    if timed second "${commands[1]}" && grep -E ' skipped: ' "$work/second.log" >&2; then
      echo "error: the second command skipped the suites above ($work/second.log)" >&2
      failed=1
    fi
    second_time=$elapsed
    modes="program tests"
  fi
  # With everything installed, the set-up has nothing to do and says nothing.
  again=$(in_fresh_system "bash setup.sh $modes" 2>&1) || failed=1
  if [ -n "$again" ]; then
    printf 'error: the set-up, run again, did more than nothing:\n%s\n' "$again" >&2
    failed=1
  fi
  echo "fresh machine: the first command took ${first_time} s, the second ${second_time} s"
  echo "first ${first_time} s, second ${second_time} s" >"$work/times"
  # What the suites left running in the fresh system (a Wine server) goes with it.
  for process in /proc/[0-9]*; do
    if [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ]; then
      kill "${process#/proc/}" 2>/dev/null || true
    fi
  done
  exit $failed
fi

[ "$(id -u)" -eq 0 ] || unavailable "it needs root, for debootstrap, chroot and mount"
command -v debootstrap >/dev/null || unavailable "debootstrap is not installed (Debian: debootstrap)"
if ! command -v git >/dev/null || ! git rev-parse --verify -q HEAD >/dev/null; then
  unavailable "the tree is not a git clone with a commit, which the fresh system gets a clone of"
fi
unshare --mount --propagation private true 2>/dev/null ||
  unavailable "this machine gives no mount namespace (unshare --mount)"
# The archive that this machine's apt takes bookworm and its security updates from, and its proxy.
sites=$(apt-get indextargets --format '$(RELEASE) $(SITE)' 2>/dev/null | sort -u)
mirror=$(awk '$1 == "bookworm" { print $2; exit }' <<<"$sites")
security=$(awk '$1 == "bookworm-security" { print $2; exit }' <<<"$sites")
[ -n "$mirror" ] || unavailable "this machine's apt has no source of Debian 12 (bookworm)"
proxy_settings=$(apt-config dump | grep -E '^Acquire::(http|https)::Proxy ' || true)
proxy=$(sed -n 's/^Acquire::http::Proxy "\(.*\)";$/\1/p' <<<"$proxy_settings")
[ -n "$proxy" ] && [ -z "${http_proxy:-}" ] && export http_proxy=$proxy
mkdir -p "$work/cache" "$work/archives"
/usr/lib/apt/apt-helper download-file "$mirror/dists/bookworm/Release" "$work/Release" \
  >/dev/null 2>&1 || unavailable "the Debian archive $mirror cannot be reached"

if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "fresh machine: the tree has uncommitted changes, which the clone leaves out"
fi
rm -rf --one-file-system "$root"
begun=$(date +%s.%N)
start=$begun
debootstrap --variant=minbase --cache-dir="$work/cache" bookworm "$root" "$mirror" \
  >"$work/debootstrap.log" 2>&1 || {
  echo "error: debootstrap failed ($work/debootstrap.log)" >&2
  exit 1
}
echo "fresh machine: minimal Debian 12 made in $(seconds_since "$start") s, in $root"
{
  echo "deb $mirror bookworm main"
  echo "deb $mirror bookworm-updates main"
  [ -n "$security" ] && echo "deb $security bookworm-security main"
} >"$root/etc/apt/sources.list"
[ -n "$proxy_settings" ] && echo "$proxy_settings" >"$root/etc/apt/apt.conf.d/01proxy"
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
git clone -q --no-hardlinks --no-checkout "$source_tree" "$root$clone"
git -C "$root$clone" checkout -q --detach "$(git rev-parse HEAD)"

status=0
unshare --mount --propagation private bash "$source_tree/tests/fresh_machine.sh" --in-namespace || status=$?
if [ $status -eq 0 ] && [ "${ALEATAB_FRESH_KEEP:-}" != 1 ]; then
  rm -rf --one-file-system "$root"
else
  echo "fresh machine: the system is kept in $root"
fi
echo "fresh machine: $(seconds_since "$begun") s in all"
exit $status
