#!/usr/bin/env bash
# Builds the Debian package from the build and checks what it installs and depends on.
# Usage: deb_test.sh <build folder>
set -euo pipefail
build=$(realpath "$1")
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Uncompressed keeps the test short; the release package is compressed with xz. CMake's packager
# finds the programs for its dependency scan by starting `file` once per installed file (the
# recorded voice alone is 1,400 files), which takes many minutes on a busy machine: the test
# packs without that scan and scans the package's programs below with the same tool and the
# same private folder, in one pass.
config="$build/CPackConfig.cmake"
grep -qxF 'set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS "ON")' "$config" || fail "the release package scans no dependencies"
private=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "\(.*\)")$/\1/p' "$config")
[ -n "$private" ] || fail "no private library folder for the dependency scan"
(cd "$tmp" && cpack -G DEB --config "$config" -B "$tmp/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=none \
   -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack"; }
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
mkdir -p "$tmp/root/debian" && dpkg-deb -x "$deb" "$tmp/root" && touch "$tmp/root/debian/control"
mapfile -t programs < <(cd "$tmp/root" && find usr -type f -exec file {} + |
                        sed -n 's/^\([^:]*\): *ELF.*\(shared object\|dynamically linked\).*/\1/p')
[ "${#programs[@]}" -gt 0 ] || fail "no programs in the package"
shlibs=$(cd "$tmp/root" && dpkg-shlibdeps -O -l"$private" --ignore-missing-info "${programs[@]}" 2>/dev/null) ||
  fail "dpkg-shlibdeps"
depends="$(dpkg-deb -f "$deb" Depends), ${shlibs#shlibs:Depends=}"
for lib in libqt6widgets6 libc6 libhyphen0 libpulse0 hyphen-de; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $depends"
