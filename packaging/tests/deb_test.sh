#!/usr/bin/env bash
# Builds the Debian package from the build and checks what it installs and depends on.
# Usage: deb_test.sh <build folder>
set -euo pipefail
build=$(realpath "$1")
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Uncompressed keeps the test short; the release package is compressed with xz.
(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" \
   -D CPACK_DEBIAN_COMPRESSION_TYPE=none >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(find "$tmp/out" -maxdepth 1 -name 'pellix_*.deb' | head -n 1)
[ -n "$deb" ] || fail "no package"
dpkg-deb -c "$deb" | awk '{print $6}' > "$tmp/files"
id=de.morvath.Pellix
for f in ./usr/bin/pellix ./usr/lib/pellix/libcore.so ./usr/lib/pellix/libonsetfilter.so \
         ./usr/share/pellix/en_US.csv ./usr/share/pellix/Anweisungen/ ./usr/share/pellix/library/ \
         ./usr/share/applications/$id.desktop ./usr/share/mime/packages/$id.xml \
         ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/48x48/apps/$id.png \
         ./etc/pellix/machine.reg; do
  grep -qxF "$f" "$tmp/files" || fail "package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libc6 libhyphen0 libpulse0 hyphen-de; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $depends"
