#!/usr/bin/env bash
# The installed program's libraries loaded by name come from <prefix>/lib/pellix, whatever the
# current folder holds, and a new word is split into syllables through them: installed_probe,
# installed beside the program, runs the editor's own binding on a fresh home (English: its
# dictionary is a tenth of the German one, which a sanitizer build takes seconds to compile).
# Usage: installed_split_test.sh <installed prefix>
set -euo pipefail
prefix=$(realpath "$1")
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/bin/installed_probe" ] || fail "no probe in $prefix/bin"

# Broken look-alikes in the current folder: loading any of them would fail the split.
mkdir -p "$tmp/cwd" "$tmp/home/config" "$tmp/home/data" "$tmp/home/cache"
for f in libhyphora.so hyphora.so libHunspell.so libsysprobe.so libcramwell.so libservane.so; do
  echo "not a library" > "$tmp/cwd/$f"
done
out=$(cd "$tmp/cwd" && env -u PELLIX_REGISTRY_DIR -u PELLIX_REGISTRY_MACHINE -u PELLIX_REGISTRY_USER \
  -u PELLIX_REGISTRY_OVERLAY -u PELLIX_PREFIX -u LD_LIBRARY_PATH HOME="$tmp/home" \
  XDG_CONFIG_HOME="$tmp/home/config" XDG_DATA_HOME="$tmp/home/data" XDG_CACHE_HOME="$tmp/home/cache" \
  QT_QPA_PLATFORM=offscreen timeout 120 "$prefix/bin/installed_probe" en_US children) ||
  { echo "$out"; fail "the installed probe could not split a word"; }
echo "$out"

lib=$prefix/lib/pellix
for name in hyphora.dll Hunspell.dll sysprobe.dll cramwell.dll; do
  base=lib${name%.dll}.so
  grep -qxF "library $name $lib/$base" <<<"$out" || fail "$name not found as $lib/$base"
done
# The network library is a component of its own, not part of this installation.
grep -qx "library servane.dll " <<<"$out" || fail "servane.dll found although not installed"
grep -qx "bound 1 ready 1 split chil|dren" <<<"$out" || fail "word not split"
echo "installed libraries split words"
