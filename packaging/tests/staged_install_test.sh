#!/usr/bin/env bash
# A staged install (DESTDIR set, as cpack and dh_auto_install do) puts the desktop files into the
# staging folder and leaves the live prefix's MIME and desktop databases alone; only an install
# for the running system rebuilds them (install_test.sh checks that half). The database update
# is the packaging folder's own install step, so its install script alone is run here.
# Usage: staged_install_test.sh <build folder>
set -euo pipefail
build=$(realpath "$1")
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# An existing prefix whose databases a desktop reads, still empty.
live=$tmp/live
mkdir -p "$live/share/mime/packages" "$live/share/applications"
DESTDIR=$tmp/stage cmake -DCMAKE_INSTALL_PREFIX="$live" -P "$build/packaging/cmake_install.cmake" \
  >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "staged install"; }

id=de.morvath.Pellix
[ -e "$tmp/stage$live/share/applications/$id.desktop" ] || fail "nothing staged"
[ -e "$tmp/stage$live/share/mime/packages/$id.xml" ] || fail "file types not staged"
written=$(cd "$live" && find . -type f)
[ -z "$written" ] || fail "the staged install wrote into the live prefix: $written"
echo "staged install left the live prefix alone"
