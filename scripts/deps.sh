#!/usr/bin/env bash
# Installs what is missing on Debian 12 or 13, with apt-get (as root, or through sudo):
#   deps.sh run    what building and running the program need (scripts/run.sh)
#   deps.sh test   that, and what the tests need (scripts/test.sh)
# Nothing installed is replaced: the installation is simulated first, and when apt would remove a
# package (one that conflicts with a package to install) this stops and says so. Nothing here
# installs a second sound server beside the machine's own.
# PELLIX_DEPS_SIMULATE=1 only simulates (no root needed; prints what would be installed);
# PELLIX_DEPS_ADMINDIR=<folder> judges against that folder's dpkg "status" instead of the machine's
# (with PELLIX_DEPS_SIMULATE=1 only; the installed set a test makes up).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sound_server.sh

usage() { echo "usage: $0 run|test" >&2; exit 2; }
[ $# -eq 1 ] || usage
purpose=$1

# The compiler and build tools, the libraries the program links, and what it reads at build and
# run time: Qt's own dialogs in the interface language (qt6-translations-l10n), hyphenation
# dictionaries, the fonts its pictures are drawn with, eSpeak NG's voice for the recorded words,
# xdg-utils and shared-mime-info for opening mail and registering its file types.
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n libgl-dev zlib1g-dev libzip-dev libpulse-dev libpq-dev
  libhyphen-dev hyphen-de hyphen-en-us hyphen-es hyphen-it hyphen-pt-br
  fonts-dejavu-core fonts-liberation2
  libmpg123-dev libmp3lame-dev espeak-ng-data libespeak-ng-dev
  xdg-utils shared-mime-info
)
# Testing adds clang with its sanitizer and fuzzer runtimes, GoogleTest (and Google Benchmark for
# bench/), Xvfb for the demos' screenshots, a German locale (under which number formatting must
# stay locale-free), poppler-utils (pdfinfo, pdftoppm) for counting and looking at printed pages,
# the desktop, AppStream, MIME and Debian tools that check the installation and its package
# (lintian, hardening-check from devscripts, man-db for the manual page), the PostgreSQL server
# binaries for the network tests' private server and Debian's "postgresql", whose cluster commands
# the README's network steps use, and what starts a private sound server. llvm brings
# llvm-symbolizer, which the sanitizers' reports need for the names of the functions (clang only
# recommends it); fonts-dejavu-extra a face whose missing glyphs the font tests ask for.
TEST_PACKAGES=(
  clang lld llvm
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth locales-all poppler-utils
  desktop-file-utils appstream file binutils dpkg-dev lintian devscripts man-db
  postgresql fonts-dejavu-extra
)
case "$purpose" in
  run) ;;
  test) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
  *) usage ;;
esac

simulate=${PELLIX_DEPS_SIMULATE:-}
admindir=${PELLIX_DEPS_ADMINDIR:-/var/lib/dpkg}
if [ -n "${PELLIX_DEPS_ADMINDIR:-}" ] && [ -z "$simulate" ]; then
  echo "PELLIX_DEPS_ADMINDIR is for simulating only (PELLIX_DEPS_SIMULATE=1)" >&2
  exit 2
fi
installed() {
  [ "$(dpkg-query --admindir="$admindir" -W -f='${Status}' "$1" 2> /dev/null)" = "install ok installed" ]
}

if [ "$purpose" = test ]; then
  # The sound server the tests start privately is the machine's own kind; a machine with neither
  # gets PulseAudio. pactl (pulseaudio-utils) sets the private server up; PipeWire's daemons run
  # on a private session bus, and none of them brings the bus daemon along.
  kind=$(sound_server_kind "$admindir")
  case "$kind" in
    pulseaudio) server_package=pulseaudio other=pipewire-pulse
      PACKAGES+=(pulseaudio pulseaudio-utils) ;;
    pipewire) server_package=pipewire-pulse other=pulseaudio
      PACKAGES+=(pipewire pipewire-pulse wireplumber dbus-daemon pulseaudio-utils) ;;
  esac
  if ! installed "$server_package" && installed "$other"; then
    echo "!! This machine's sound server is $other; PELLIX_SOUND_SERVER=$kind would install a second one ($server_package)." >&2
    echo "!! Leave PELLIX_SOUND_SERVER unset to test against the machine's own kind." >&2
    exit 1
  fi
fi

SUDO=()
if [ -z "$simulate" ] && [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
# Another apt (unattended-upgrades, a software centre) may hold the package system's lock: wait
# for it instead of failing at once. apt speaks English here, so its messages can be read.
lock_wait=600
apt_get() {
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@"
}
# apt-get update does not wait for the lists' lock: ask again while another apt holds it.
update_lists() {
  local waited=0 out
  until out=$(apt_get update -qq 2>&1); do
    if ! grep -q 'Could not get lock' <<< "$out" || [ "$waited" -ge "$lock_wait" ]; then
      printf '%s\n' "$out" >&2
      return 1
    fi
    [ "$waited" -gt 0 ] || echo "Another apt holds the package lists; waiting up to $((lock_wait / 60)) minutes for it"
    sleep 5
    waited=$((waited + 5))
  done
  [ -z "$out" ] || printf '%s\n' "$out"
}

options=(--no-install-recommends)
if [ -n "${PELLIX_DEPS_ADMINDIR:-}" ]; then
  # A made-up installed set must not reach apt's on-disk cache or its log of the machine's own.
  options+=(-o Dir::State::status="$admindir/status" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
    -o Dir::Log="$admindir")
fi
lists_updated=""
# The versioned packages: the sanitizer and fuzzer runtimes of the release's clang, and the server
# of its PostgreSQL, are the versions the release's own clang and postgresql packages depend on.
# One apt-cache call for both (each reads the package lists whole).
versions() { # sets clang_version and pg_version
  local depends
  depends=$(apt-cache "${options[@]:1}" depends clang postgresql 2> /dev/null) || true
  clang_version=$(sed -n 's/^  Depends: clang-\([0-9][0-9]*\)$/\1/p' <<< "$depends" | head -n 1)
  pg_version=$(sed -n 's/^  Depends: postgresql-\([0-9][0-9]*\)$/\1/p' <<< "$depends" | head -n 1)
}
if [ "$purpose" = test ]; then
  versions
  if [ -z "$clang_version" ] || [ -z "$pg_version" ]; then
    if [ -z "$simulate" ]; then
      update_lists
      lists_updated=1
      versions
    fi
  fi
  if [ -z "$clang_version" ] || [ -z "$pg_version" ]; then
    echo "!! The package lists name no clang and postgresql packages with a versioned dependency" >&2
    echo "!! (clang-N, postgresql-N): nothing to take the versions from; is this Debian?" >&2
    exit 1
  fi
  # The releases the tests were run on, with the versions their packages name.
  release=$(. /etc/os-release 2> /dev/null && echo "${VERSION_CODENAME:-}")
  case "$release:$clang_version:$pg_version" in
    bookworm:14:15 | trixie:19:17) ;;
    *) echo "!! $(. /etc/os-release 2> /dev/null && echo "${PRETTY_NAME:-This system}") is not a release this project knows" \
         "(Debian 12 \"bookworm\" with clang 14 and PostgreSQL 15, Debian 13 \"trixie\" with clang 19 and PostgreSQL 17):" >&2
       echo "!! installing what its own packages name, clang $clang_version's runtimes and PostgreSQL $pg_version; the tests were not run with them." >&2 ;;
  esac
  PACKAGES+=("libclang-rt-$clang_version-dev" "postgresql-$pg_version")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  [ -z "$simulate" ] || echo "Nothing to install"
  exit 0
fi

[ -n "$simulate" ] || [ -n "$lists_updated" ] || update_lists
plan=$(apt_get -s "${options[@]}" install "${missing[@]}") || { printf '%s\n' "$plan" >&2; exit 1; }
removed=$(sed -n 's/^Remv \([^ ]*\).*/\1/p' <<< "$plan" | tr '\n' ' ')
if [ -n "$removed" ]; then
  echo "!! Installing ${missing[*]}" >&2
  echo "!! would remove ${removed% }, which this machine has installed: nothing is installed." >&2
  exit 1
fi
if [ -n "$simulate" ]; then
  sed -n 's/^Inst \([^ ]*\).*/Inst \1/p' <<< "$plan"
  exit 0
fi

echo "Installing: ${missing[*]}"
echo "(apt-get waits up to $((lock_wait / 60)) minutes for the package lock when another apt holds it)"
# postgresql-N makes a system cluster "main" (started at boot) on its first installation unless
# told not to; the tests run a private server of their own. The setting is read from
# createcluster.conf's include folder only while this installation runs.
no_cluster=""
if [[ " ${missing[*]} " == *" postgresql-${pg_version:-} "* ]]; then
  no_cluster=/etc/postgresql-common/createcluster.d/pellix-no-main-cluster.conf
  "${SUDO[@]}" mkdir -p "$(dirname "$no_cluster")"
  echo "create_main_cluster = off" | "${SUDO[@]}" tee "$no_cluster" > /dev/null
  trap '"${SUDO[@]}" rm -f "$no_cluster"' EXIT
fi
apt_get install -y -qq "${options[@]}" "${missing[@]}"
