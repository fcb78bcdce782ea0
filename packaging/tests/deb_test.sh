#!/usr/bin/env bash
# Builds the Debian package from the build and checks it as a maintainer would: what it installs
# and depends on, lintian's verdict, and the hardening of every program and library.
# Usage: deb_test.sh <build folder>
set -euo pipefail
build=$(realpath "$1")
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# gzip keeps the test short; the release package is compressed with xz.
config="$build/CPackConfig.cmake"
(cd "$tmp" && cpack -G DEB --config "$config" -B "$tmp/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip \
   >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(find "$tmp/out" -maxdepth 1 -name 'pellix_*.deb' | head -n 1)
[ -n "$deb" ] || fail "no package"
dpkg-deb -c "$deb" | awk '{print $6}' > "$tmp/files"
id=de.morvath.Pellix
for f in ./usr/bin/pellix ./usr/lib/pellix/libcore.so ./usr/lib/pellix/libonsetfilter.so \
         ./usr/share/pellix/en_US.csv ./usr/share/pellix/Anweisungen/ ./usr/share/pellix/library/ \
         ./usr/share/applications/$id.desktop ./usr/share/mime/packages/$id.xml \
         ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/48x48/apps/$id.png \
         ./usr/lib/pellix/machine.reg ./usr/share/doc/pellix/copyright \
         ./usr/share/doc/pellix/changelog.Debian.gz ./usr/share/man/man1/pellix.1.gz; do
  grep -qxF "$f" "$tmp/files" || fail "package lacks $f"
done
# The administrator's folder is theirs: the package ships nothing in /etc and runs no ldconfig
# for its private libraries.
! grep -q '^\./etc/' "$tmp/files" || fail "package ships files in /etc: $(grep '^\./etc/' "$tmp/files")"
dpkg-deb -e "$deb" "$tmp/control"
[ ! -e "$tmp/control/conffiles" ] || fail "package has conffiles"
! grep -qs ldconfig "$tmp/control/postinst" "$tmp/control/postrm" "$tmp/control/triggers" ||
  fail "package calls ldconfig"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libc6 libhyphen0 libpulse0 hyphen-de; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[[ "$depends" != *libcore* ]] || fail "Depends names the package's own libraries: $depends"

# Every program and library is hardened as Debian 12's dpkg-buildflags build a package: stack
# protector, read-only relocations bound at start, PIE. Control-flow protection is not among
# Debian 12's flags. Fortified calls are judged over the whole package: a library whose string
# and memory calls all have sizes the compiler can prove has no checked call to show, which
# hardening-check counts as a failure; the program must show them. A sanitizer build leaves
# _FORTIFY_SOURCE out by design (the sanitizers check those calls themselves).
mkdir -p "$tmp/root" && dpkg-deb -x "$deb" "$tmp/root"
mapfile -t elves < <(cd "$tmp/root" && find usr -type f -exec file {} + |
                     sed -n 's/^\([^:]*\): *ELF.*/\1/p')
[ "${#elves[@]}" -gt 0 ] || fail "no programs in the package"
sanitized=0
if grep -qE '^PELLIX_(SANITIZE|FUZZ):BOOL=ON' "$build/CMakeCache.txt"; then sanitized=1; fi
if command -v hardening-check >/dev/null; then
  (cd "$tmp/root" && hardening-check --quiet --nofortify --nocfprotection "${elves[@]}") > "$tmp/hardening" 2>&1 ||
    { cat "$tmp/hardening"; fail "hardening-check"; }
  if [ "$sanitized" = 0 ]; then
    # Its exit status counts the checks left out above too: only the fortify line is read here.
    fortify=$(cd "$tmp/root" && hardening-check usr/bin/pellix || true)
    [[ "$fortify" == *"Fortify Source functions: yes"* ]] || fail "the program has no fortified calls: $fortify"
  fi
else
  echo "note: hardening-check (devscripts) is not installed; hardening not checked" >&2
fi
# No absolute path of the source or build tree lands in a binary. A sanitizer build is not
# shipped, and its checks name their source files as the compiler saw them (clang does not map
# those names), so only the plain build is held to this.
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
if [ "$sanitized" = 0 ]; then
  for f in "${elves[@]}"; do
    if grep -qaF "$src/" "$tmp/root/$f"; then fail "$f holds the source path $src"; fi
  done
fi

# lintian's verdict: no error (its warnings and notes are printed for the reader).
if command -v lintian >/dev/null; then
  lintian --fail-on error -EvIL +pedantic "$deb" > "$tmp/lintian" 2>&1 || { cat "$tmp/lintian"; fail "lintian"; }
  grep -E '^[EW]:' "$tmp/lintian" || true
else
  echo "note: lintian is not installed; the package was not checked by it" >&2
fi
echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $depends"
