#!/usr/bin/env bash
# Checks the build's installation (install_prefix.sh made it) as a desktop would see it: the
# layout, run paths, desktop entry, AppStream file and file types, then starts the installed
# program offscreen on a temporary home while the source and build trees are out of its reach.
# Usage: install_test.sh <installed prefix> <build folder> <source folder> <mime_probe>
set -euo pipefail
prefix=$(realpath "$1"); build=$(realpath "$2"); src=$(realpath "$3"); probe=$4
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

id=de.morvath.Pellix
for f in bin/pellix lib/pellix/libcore.so lib/pellix/libpellix_shell.so lib/pellix/libHunspell.so \
         lib/pellix/libhyphora.so lib/pellix/libonsetfilter.so lib/pellix/libsysprobe.so \
         share/pellix/en_US.csv share/pellix/Anweisungen/pellix.hm share/pellix/Vorlagen \
         share/pellix/Bilder share/pellix/EmptyPicture.bmp share/pellix/library \
         share/pellix/DIC/HyphenationLists/hyph_de_DE.dic lib/pellix/machine.reg \
         share/applications/$id.desktop share/mime/packages/$id.xml share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/scalable/apps/$id.svg \
         share/man/man1/pellix.1.gz share/doc/pellix/copyright; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
[ -z "$(find "$prefix/lib/pellix" -maxdepth 1 -name '*.csv' -o -maxdepth 1 -name Anweisungen)" ] || fail "data in lib/pellix"

# Run paths: relative to the binaries, never into the build tree.
readelf -d "$prefix/bin/pellix" | grep -q 'R.*PATH.*\[\$ORIGIN/../lib/pellix\]' || fail "program run path"
for f in "$prefix/bin/pellix" "$prefix"/lib/pellix/*.so; do
  if readelf -d "$f" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then fail "$f has a run path into the build tree"; fi
done

# The installation registered itself with its libraries and left the administrator's folder alone.
grep -q InprocServer32 "$prefix/lib/pellix/machine.reg" ||
  fail "nothing registered in lib/pellix/machine.reg"
[ ! -e "$prefix/etc/pellix/machine.reg" ] || fail "the install wrote the administrator's machine.reg"
# The dictionaries are relative links.
for l in "$prefix"/share/pellix/DIC/HyphenationLists/*.dic; do
  [[ "$(readlink "$l")" != /* ]] || fail "absolute link $l"
done
[ -e "$prefix/share/pellix/DIC/HyphenationLists/hyph_de_DE.dic" ] || fail "German dictionary link dangles"

# A desktop sees the prefix's types and entry: the install rebuilt their databases.
if command -v update-mime-database >/dev/null; then
  [ -s "$prefix/share/mime/mime.cache" ] || fail "MIME database of the prefix not rebuilt"
fi
if command -v update-desktop-database >/dev/null; then
  grep -q "application/x-pellix-homework=$id.desktop" "$prefix/share/applications/mimeinfo.cache" ||
    fail "desktop database of the prefix not rebuilt"
fi

# The usual options answer on the terminal and end, with no display at all.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= timeout 60 "$prefix/bin/pellix" --version) ||
  fail "pellix --version"
[[ "$version" =~ ^pellix\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "pellix --version printed: $version"
help=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= timeout 60 "$prefix/bin/pellix" --help) ||
  fail "pellix --help"
[[ "$help" == Usage:* && "$help" == *--version* ]] || fail "pellix --help printed: $help"
man -l "$prefix/share/man/man1/pellix.1.gz" 2>"$tmp/man.err" | grep -q 'pellix - reading practice' ||
  { cat "$tmp/man.err"; fail "manual page"; }
[ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err"; fail "manual page warnings"; }
grep -qx 'StartupWMClass=pellix' "$prefix/share/applications/$id.desktop" || fail "desktop entry names no window class"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
# The program has no web page. AppStream 1.0 (Debian 13) warns of a missing one and lets a
# component without one say so; 0.16 (Debian 12) neither asks for one nor knows the tag.
overrides=()
[[ "$(appstreamcli --version)" =~ version:\ 0\. ]] || overrides=(--override=url-homepage-missing=info)
appstreamcli validate --no-net --explain "${overrides[@]}" "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo"
file "$prefix/share/icons/hicolor/48x48/apps/$id.png" | grep -q '48 x 48' || fail "icon size"

# The file types as a desktop sees them once the package's types are in its MIME database.
mkdir -p "$tmp/xdg/mime/packages" "$tmp/nohome"
cp "$prefix/share/mime/packages/$id.xml" "$tmp/xdg/mime/packages/"
update-mime-database "$tmp/xdg/mime"
types=$(XDG_DATA_DIRS="$tmp/xdg" XDG_DATA_HOME="$tmp/nohome" QT_QPA_PLATFORM=offscreen "$probe" a.HAL b.pdt c.hal d.patientdata)
[ "$types" = "application/x-pellix-homework
application/x-pellix-profile
application/x-pellix-homework
application/x-pellix-profile" ] || fail "file types: $types"

# The installed program on a fresh home reaches its main window, with nothing of the trees.
home=$tmp/home
# The sanitizers' suppressions come along: the source tree will be out of reach.
if [[ "${LSAN_OPTIONS:-}" == *suppressions=* ]]; then
  supp=${LSAN_OPTIONS#*suppressions=}; supp=${supp%%:*}
  cp "$supp" "$tmp/lsan.supp"
  export LSAN_OPTIONS=${LSAN_OPTIONS/$supp/$tmp/lsan.supp}
fi
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime" "$home/docs"
chmod 700 "$home/runtime"
# What a build tree registered for the user before the installation: its entry, and one under
# the package's name left by an older registration, whose build is gone.
mkdir -p "$home/data/applications" "$home/data/mime/packages"
sed "s|^Exec=.*|Exec=$tmp/clone/build/bin/pellix %f|" "$prefix/share/applications/$id.desktop" \
  > "$home/data/applications/$id.desktop"
cp "$home/data/applications/$id.desktop" "$home/data/applications/$id.BuildTree.desktop"
cp "$prefix/share/mime/packages/$id.xml" "$home/data/mime/packages/$id.BuildTree.xml"
# Runs the program (the installed one unless named) on $home until its main window has painted.
run_program() {
  local program=${1:-$prefix/bin/pellix}
  exec 3>"$tmp/startup"
  env -u PELLIX_REGISTRY_DIR -u PELLIX_REGISTRY_MACHINE -u PELLIX_REGISTRY_USER -u PELLIX_REGISTRY_OVERLAY \
    -u LD_LIBRARY_PATH HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
    PELLIX_AUDIO_OUTPUT=null PELLIX_AUDIO_INPUT=null PELLIX_STARTUP_FD=3 \
    timeout 300 "$program" &
  local pid=$!
  # The probe writes once the main window has painted; the program is then ended.
  for _ in $(seq 1 3000); do
    grep -q painted "$tmp/startup" 2>/dev/null && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  grep -q painted "$tmp/startup" || { wait $pid || true; return 1; }
  kill $pid; wait $pid || true
}
export -f run_program
export tmp prefix home

# The build tree's program ran for a user whose applications folder has a desktop database (other
# programs leave one), then the package was installed: from that moment a double-click on homework
# opens the package's entry, before any Pellix starts again. The system knows no Pellix meanwhile.
if command -v update-desktop-database >/dev/null && command -v xdg-mime >/dev/null; then
  (
    home=$tmp/build-home
    mkdir -p "$home/config" "$home/data/applications" "$home/cache" "$home/runtime" "$tmp/no-system"
    chmod 700 "$home/runtime"
    update-desktop-database "$home/data/applications"
    XDG_DATA_DIRS=$tmp/no-system run_program "$build/bin/pellix" || fail "the build tree's program did not start"
    [ -e "$home/data/applications/$id.BuildTree.desktop" ] || fail "the build tree registered no entry"
    default=$(env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
      XDG_DATA_DIRS="$prefix/share" xdg-mime query default application/x-pellix-homework)
    [ "$default" = "$id.desktop" ] || fail "right after the installation homework opens with '$default'"
  )
fi
if unshare -rm true 2>/dev/null; then
  # A private mount namespace hides both trees behind empty folders; the installation, made in
  # the build tree, is seen in a folder of its own outside them.
  mkdir -p "$tmp/prefix"
  hide="mount --bind '$prefix' '$tmp/prefix' && mount -t tmpfs none '$src'"
  case "$build" in "$src"/*) ;; *) hide="$hide && mount -t tmpfs none '$build'" ;; esac
  unshare -rm bash -c "$hide && cd / && prefix='$tmp/prefix' run_program" ||
    fail "installed program did not reach its main window"
else
  echo "note: no mount namespace here; the trees stay visible" >&2
  (cd / && run_program) || fail "installed program did not reach its main window"
fi
# Its entry wins: the build tree's registration is gone.
left=$(cd "$home/data" && find applications mime/packages -name "$id*")
[ -z "$left" ] || fail "the build tree's registration is left: $left"
# Its first start put the demo library into the documents root.
[ -n "$(find "$home" -name '*.book' -print -quit)" ] || fail "demo library not installed for the learner"
echo "install test passed"
