#!/usr/bin/env bash
# What scripts/deps.sh would install on machines of a few kinds, simulated with apt-get -s against
# made-up installed sets (dpkg status files built from the machine's package lists): nothing is
# installed and nothing is fetched. Each set is what apt would install for a few packages on an
# empty machine, so it is whole. Skips (77) without package lists. The versioned packages are the
# release's own: every Debian release names other versions of clang's runtimes and PostgreSQL.
# Usage: deps_test.sh <source folder>
set -uo pipefail
src=${1:?usage: deps_test.sh <source folder>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# From the lists alone: an installed package would show from the machine's own status.
: > "$work/empty"
named=$(apt-cache -o Dir::State::status="$work/empty" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= \
  show pipewire-audio pulseaudio clang postgresql 2> /dev/null | sed -n 's/^Package: //p' | sort -u | wc -l)
if [ "$named" -ne 4 ]; then
  echo "SKIPPED: the package lists do not name the sound servers, clang and PostgreSQL (apt-get update never ran):"
  echo "nothing to simulate against"
  exit 77
fi
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

apt_sim() { # status file, packages...
  local status=$1
  shift
  apt-get -s --no-install-recommends -o Dir::State::status="$status" -o Dir::Cache::pkgcache= \
    -o Dir::Cache::srcpkgcache= -o Dir::Log="$work" install "$@" 2> /dev/null
}
# A dpkg folder whose status holds the named packages and everything they depend on, installed.
machine() { # name, packages...
  local dir=$work/$1
  shift
  mkdir -p "$dir"
  : > "$dir/status"
  if [ $# -gt 0 ]; then
    local versions
    versions=$(apt_sim "$dir/status" "$@" | sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) .*/\1=\2/p')
    # The fields of an installed package (a status file holds no archive's details).
    # shellcheck disable=SC2086 # one word per package
    apt-cache show $versions | awk '
      /^Package: / { skip = seen[$2]++; if (!skip) { print; print "Status: install ok installed" } next }
      /^$/ { if (!skip) print; skip = 0; next }
      !skip && /^(Version|Architecture|Multi-Arch|Essential|Pre-Depends|Depends|Provides|Conflicts|Breaks|Replaces|Maintainer|Description):/' \
      > "$dir/status"
  fi
  echo "$dir"
}

desktop_pipewire=$(machine pipewire pipewire-audio libpulse0 dbus-daemon)
desktop_pulseaudio=$(machine pulseaudio pulseaudio libpulse0)
bare=$(machine bare)
# One package installed, which conflicts with one the program needs.
conflicting=$(machine conflicting)
printf 'Package: pellix-probe\nStatus: install ok installed\nVersion: 1\nArchitecture: all\nConflicts: ninja-build\nMaintainer: nobody\nDescription: conflicts with the build tool\n' \
  >> "$conflicting/status"

# machine | purpose | PELLIX_SOUND_SERVER | packages it installs | packages it must not install
# (extended regular expressions) |
# what it says when it refuses (and installs nothing)
cases=(
  "$desktop_pipewire|test||postgresql-[0-9]+ postgresql clang libclang-rt-[0-9]+-dev llvm|pulseaudio|"
  "$desktop_pipewire|test|pulseaudio|||would install a second one (pulseaudio)"
  "$desktop_pulseaudio|test||postgresql-[0-9]+|pipewire pipewire-pulse wireplumber|"
  "$desktop_pulseaudio|test|pipewire|||would install a second one (pipewire-pulse)"
  "$bare|test||pulseaudio pulseaudio-utils postgresql-[0-9]+ postgresql fonts-dejavu-extra|pipewire-pulse wireplumber|"
  "$bare|test|pipewire|pipewire-pulse wireplumber dbus-daemon pulseaudio-utils|pulseaudio|"
  "$bare|run||qt6-base-dev libpq-dev|pulseaudio postgresql-[0-9]+ postgresql clang libclang-rt-[0-9]+-dev llvm googletest fonts-dejavu-extra|"
  "$conflicting|run||||would remove pellix-probe,"
)
# Each simulation reads the package lists whole, which takes seconds: they run side by side, and
# are judged in order when all have ended.
for i in "${!cases[@]}"; do
  IFS='|' read -r dir purpose kind _ <<< "${cases[$i]}"
  ( env -u PELLIX_SOUND_SERVER ${kind:+PELLIX_SOUND_SERVER=$kind} PELLIX_DEPS_SIMULATE=1 \
      PELLIX_DEPS_ADMINDIR="$dir" bash "$src/scripts/deps.sh" "$purpose" > "$work/out.$i" 2>&1
    echo $? > "$work/status.$i" ) &
done
wait
for i in "${!cases[@]}"; do
  IFS='|' read -r dir purpose kind has hasnot says <<< "${cases[$i]}"
  want=0
  [ -z "$says" ] || want=1
  what="$(basename "$dir") $purpose${kind:+ with PELLIX_SOUND_SERVER=$kind}"
  out=$(cat "$work/out.$i")
  status=$(cat "$work/status.$i")
  [ "$status" -eq "$want" ] || { fail "$what: exit status $status, not $want"; echo "$out"; continue; }
  for p in $has; do grep -qxE "Inst $p" <<< "$out" || fail "$what does not install $p"; done
  for p in $hasnot; do ! grep -qxE "Inst $p" <<< "$out" || fail "$what installs $p"; done
  ! grep -q '^Remv' <<< "$out" || fail "$what removes a package"
  [ -z "$says" ] || grep -qF "$says" <<< "$out" || { fail "$what does not say \"$says\""; echo "$out"; }
done
[ "$failures" -eq 0 ] && echo "deps.sh's choices hold on every machine"
[ "$failures" -eq 0 ]
