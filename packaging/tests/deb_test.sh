#!/usr/bin/env bash
# Checks the Debian packages deb_package.sh built as a maintainer would: what they install and
# depend on (contents), the hardening of every program and library (hardening), lintian's
# verdict (lintian), and that packing the same tree again gives the same bytes (reproducible).
# Each check is a test of its own, so that they run side by side.
# Usage: deb_test.sh contents|hardening|lintian|reproducible <build folder> <package folder>
set -euo pipefail
check=$1; build=$(realpath "$2"); out=$(realpath "$3")
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
deb=$(find "$out" -maxdepth 1 -name 'pellix_*.deb' | head -n 1)
network_deb=$(find "$out" -maxdepth 1 -name 'pellix-network_*.deb' | head -n 1)
[ -n "$deb" ] && [ -n "$network_deb" ] || fail "no packages in $out"
root=$out/root
sanitized=0
if grep -qE '^PELLIX_(SANITIZE|FUZZ):BOOL=ON' "$build/CMakeCache.txt"; then sanitized=1; fi
elves() {
  mapfile -t elves < <(cd "$root" && find usr -type f -exec file {} + | sed -n 's/^\([^:]*\): *ELF.*/\1/p')
  [ "${#elves[@]}" -gt 0 ] || fail "no programs in the package"
}

case "$check" in
contents)
id=de.morvath.Pellix
for f in ./usr/bin/pellix ./usr/lib/pellix/libcore.so ./usr/lib/pellix/libonsetfilter.so \
         ./usr/share/pellix/en_US.csv ./usr/share/pellix/Anweisungen/ ./usr/share/pellix/library/ \
         ./usr/share/applications/$id.desktop ./usr/share/mime/packages/$id.xml \
         ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/48x48/apps/$id.png \
         ./usr/lib/pellix/machine.reg ./usr/share/doc/pellix/copyright \
         ./usr/share/doc/pellix/changelog.Debian.gz ./usr/share/man/man1/pellix.1.gz; do
  grep -qxF "$f" "$out/files" || fail "package lacks $f"
done
# The administrator's folder is theirs: the package ships nothing in /etc and runs no ldconfig
# for its private libraries.
! grep -q '^\./etc/' "$out/files" || fail "package ships files in /etc: $(grep '^\./etc/' "$out/files")"
dpkg-deb -e "$deb" "$tmp/control"
[ ! -e "$tmp/control/conffiles" ] || fail "package has conffiles"
! grep -qs ldconfig "$tmp/control/postinst" "$tmp/control/postrm" "$tmp/control/triggers" ||
  fail "package calls ldconfig"

depends=$(dpkg-deb -f "$deb" Depends)
# libfile-mimeinfo-perl: xdg-mime's `mimetype`, without which a session with no known desktop
# takes homework for octet-stream and a double-click opens no Pellix.
for lib in libqt6widgets6 libc6 libhyphen0 libpulse0 hyphen-de xdg-utils libfile-mimeinfo-perl; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
# The faces the program maps dialogs and Windows faces to (platform/ui/Gdi.cpp) must be there.
[[ ", $depends," == *", fonts-liberation2 | fonts-liberation,"* ]] ||
  fail "Depends lacks the Liberation fonts the program draws its dialogs with: $depends"
[[ "$depends" != *libcore* ]] || fail "Depends names the package's own libraries: $depends"

# Network mode is the second package's alone: the program's package stays stand-alone. The
# network package needs this very build of the program, and libpq.
network=(./usr/lib/pellix/libservane.so ./usr/share/pellix/servane.sql ./usr/share/doc/pellix-network/copyright
         ./usr/share/doc/pellix-network/changelog.Debian.gz)
for f in "${network[@]}"; do
  grep -qxF "$f" "$out/files-network" || fail "the network package lacks $f"
  ! grep -qxF "$f" "$out/files" || fail "the program's package holds $f"
done
! grep -q '^\./etc/' "$out/files-network" || fail "the network package ships files in /etc"
network_depends=$(dpkg-deb -f "$network_deb" Depends)
version=$(dpkg-deb -f "$deb" Version)
[[ ", $network_depends," == *", pellix (= $version),"* ]] ||
  fail "the network package does not depend on pellix (= $version): $network_depends"
[[ "$network_depends" == *libpq5* ]] || fail "the network package does not depend on libpq: $network_depends"
[[ "$(dpkg-deb -f "$network_deb" Version)" == "$version" ]] || fail "the packages' versions differ"
[[ "$depends" != *pellix-network* && "$depends" != *libpq* ]] || fail "the program's package needs network mode: $depends"

# No absolute path of the source or build tree lands in a binary. A sanitizer build is not
# shipped, and its checks name their source files as the compiler saw them (clang does not map
# those names), so only the plain build is held to this.
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
if [ "$sanitized" = 0 ]; then
  elves
  for f in "${elves[@]}"; do
    if grep -qaF "$src/" "$root/$f"; then fail "$f holds the source path $src"; fi
  done
fi
echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $depends"
echo "package $(basename "$network_deb"): $(stat -c %s "$network_deb") bytes; Depends: $network_depends"
;;

hardening)
# Every program and library is hardened as the building machine's dpkg-buildflags build a package
# (the build's PELLIX_HARDENING_FLAGS): stack protector, read-only relocations bound at start, PIE.
# Control-flow protection is compiled in where those flags have it (Debian 13 on amd64), but no
# program shows it there: the C library's start files (crt1.o, crti.o) lack its marking, so the
# linker leaves it off every program. Branch protection is an arm64 feature, checked where the
# flags ask for it. Fortified calls are judged over the whole package: a library whose string
# and memory calls all have sizes the compiler can prove has no checked call to show, which
# hardening-check counts as a failure; the program must show them. A sanitizer build leaves
# _FORTIFY_SOURCE out by design (the sanitizers check those calls themselves).
command -v hardening-check >/dev/null || { echo "note: hardening-check (devscripts) is not installed; hardening not checked" >&2; exit 0; }
flags=$(sed -n 's/^PELLIX_HARDENING_FLAGS:INTERNAL=//p' "$build/CMakeCache.txt")
skip=(--nofortify --nocfprotection)
# Debian 12's hardening-check knows no branch protection.
# Its help is read whole first: grep -q would end the pipe early, and the writer's SIGPIPE
# would fail the test under pipefail.
help=$(hardening-check --help 2>&1 || true)
if [[ ";$flags;" != *";-mbranch-protection="* && $help == *--nobranchprotection* ]]; then
  skip+=(--nobranchprotection)
fi
elves
# One file per run, as many at once as there are processors: each disassembles its file whole.
(cd "$root" && printf '%s\0' "${elves[@]}" |
   xargs -0 -n 1 -P "$(nproc)" hardening-check --quiet "${skip[@]}") > "$tmp/hardening" 2>&1 ||
  { cat "$tmp/hardening"; fail "hardening-check"; }
if [ "$sanitized" = 0 ]; then
  # Its exit status counts the checks left out above too: only the fortify line is read here.
  fortify=$(cd "$root" && hardening-check usr/bin/pellix || true)
  [[ "$fortify" == *"Fortify Source functions: yes"* ]] || fail "the program has no fortified calls: $fortify"
fi
echo "${#elves[@]} programs and libraries hardened"
;;

lintian)
# lintian's verdict on both: no error (its warnings and notes are printed for the reader).
command -v lintian >/dev/null || { echo "note: lintian is not installed; the packages were not checked by it" >&2; exit 0; }
# Its ELF cache goes into the temporary folder, which lintian would otherwise leave behind in /tmp.
TMPDIR=$tmp lintian --fail-on error -EvIL +pedantic "$deb" "$network_deb" > "$tmp/lintian" 2>&1 || { cat "$tmp/lintian"; fail "lintian"; }
grep -E '^[EW]:' "$tmp/lintian" || true
;;

reproducible)
# The same tree packed again, later, gives the same bytes: the files carry the last commit's time.
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
git -C "$src" log -1 --format=%ct >/dev/null 2>&1 ||
  { echo "note: the source is no git tree; the packages carry the files' own times" >&2; exit 0; }
"$(dirname "$0")/deb_package.sh" "$build" "$tmp/again" > /dev/null
for d in "$deb" "$network_deb"; do
  cmp "$d" "$tmp/again/$(basename "$d")" || fail "$(basename "$d") packed again differs"
done
echo "packed again: the same bytes"
;;

*) fail "no check $check" ;;
esac
