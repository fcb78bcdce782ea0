#!/usr/bin/env bash
# Builds the Debian packages from the build once for every check of them (deb_test.sh), and
# unpacks them beside: <folder>/pellix_*.deb and <folder>/pellix-network_*.deb, <folder>/root
# (the files of both, as they lie once both are installed) and <folder>/files and
# <folder>/files-network (each package's list).
# Usage: deb_package.sh <build folder> <folder>
set -euo pipefail
build=$(realpath "$1"); out=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$out"; mkdir -p "$out"
out=$(realpath "$out")
# gzip keeps the checks short; the release packages are compressed with xz. The files' times
# are the last commit's, as a plain cpack run sets them. cpack packs the help pages' names
# (a no-break space, umlauts) only in a UTF-8 locale; a fresh login on a minimal system has none.
(cd "$out" && env -u SOURCE_DATE_EPOCH LC_ALL=C.UTF-8 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out/cpack" \
   -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; fail "cpack"; }
mkdir -p "$out/root"
for package in pellix pellix-network; do
  deb=$(find "$out/cpack" -maxdepth 1 -name "${package}_*.deb" | head -n 1)
  [ -n "$deb" ] || fail "no package $package"
  mv "$deb" "$out/"
  deb=$out/$(basename "$deb")
  # Unpacked once: the listing comes from the same pass.
  list=$out/files${package#pellix}
  dpkg-deb -X "$deb" "$out/root" > "$list"
  echo "built $(basename "$deb"): $(stat -c %s "$deb") bytes"
done
# cpack's staging copy is not needed once the packages are made.
rm -rf "$out/cpack"
