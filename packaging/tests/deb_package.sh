#!/usr/bin/env bash
# Builds the Debian package from the build once for every check of it (deb_test.sh), and unpacks
# it beside: <folder>/pellix_*.deb, <folder>/root (its files) and <folder>/files (their list).
# Usage: deb_package.sh <build folder> <folder>
set -euo pipefail
build=$(realpath "$1"); out=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$out"; mkdir -p "$out"
out=$(realpath "$out")
# gzip keeps the checks short; the release package is compressed with xz.
(cd "$out" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out/cpack" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip \
   >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; fail "cpack"; }
deb=$(find "$out/cpack" -maxdepth 1 -name 'pellix_*.deb' | head -n 1)
[ -n "$deb" ] || fail "no package"
mv "$deb" "$out/"
# cpack's staging copy is not needed once the package is made.
rm -rf "$out/cpack"
deb=$out/$(basename "$deb")
# Unpacked once: the listing comes from the same pass.
mkdir -p "$out/root"
dpkg-deb -X "$deb" "$out/root" > "$out/files"
echo "built $(basename "$deb"): $(stat -c %s "$deb") bytes"
