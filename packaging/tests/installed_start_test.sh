#!/usr/bin/env bash
# The installed program's starts on a learner's documents root: a profile named on the command line
# of a fresh account, and an existing learner's start on a root that lost the demo library, both
# bring the library the installation ships; a root that keeps some of it gets nothing back.
# Usage: installed_start_test.sh <installed prefix> <source folder>
set -euo pipefail
prefix=$(realpath "$1"); src=$(realpath "$2")
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
home=$tmp/home
docs=$home/Documents/Morvath/Pellix
mkdir -p "$home/config" "$home/data" "$home/cache"
# The sanitizers' suppressions, kept where the program finds them whatever its folder.
if [[ "${LSAN_OPTIONS:-}" == *suppressions=* ]]; then
  supp=${LSAN_OPTIONS#*suppressions=}; supp=${supp%%:*}
  cp "$supp" "$tmp/lsan.supp"
  export LSAN_OPTIONS=${LSAN_OPTIONS/$supp/$tmp/lsan.supp}
fi

# Runs the installed program with these arguments until its main window has painted, then ends it
# (unsaved: each run has a runtime folder of its own, so the next sees no running program).
run_program() {
  local runtime
  runtime=$(mktemp -d -p "$tmp"); chmod 700 "$runtime"
  exec 3>"$tmp/startup"
  (cd "$tmp" && env -u PELLIX_REGISTRY_DIR -u PELLIX_REGISTRY_MACHINE -u PELLIX_REGISTRY_USER \
    -u PELLIX_REGISTRY_OVERLAY -u PELLIX_PREFIX -u LD_LIBRARY_PATH HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$runtime" \
    QT_QPA_PLATFORM=offscreen PELLIX_AUDIO_OUTPUT=null PELLIX_AUDIO_INPUT=null PELLIX_STARTUP_FD=3 \
    timeout 300 "$prefix/bin/pellix" "$@") &
  local pid=$!
  for _ in $(seq 1 3000); do
    grep -q painted "$tmp/startup" 2>/dev/null && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  grep -q painted "$tmp/startup" || { wait $pid || true; fail "pellix $* did not reach its main window"; }
  kill $pid; wait $pid || true
}
books() { find "$docs" -name '*.book' -type f 2>/dev/null | sort; }

# A fresh account names its profile, as the README shows.
run_program "$home/lea.pdt"
shipped=$(books)
[ -n "$shipped" ] || fail "a named profile's first start brought no demo library"

# A learner whose profile is there starts on an emptied documents root (a new shared folder, a
# cleaned account).
rm -rf "$docs"
cp "$src/fuzz/corpus/profile_fuzz/version11.pdt" "$home/lea.pdt"
run_program "$home/lea.pdt"
[ "$(books)" = "$shipped" ] || fail "an existing learner's start on an empty root: $(books)"

# The learner deleted one demo book and kept the others: it stays deleted.
gone=$(head -1 <<<"$shipped")
rm "$gone"
run_program "$home/lea.pdt"
[ ! -e "$gone" ] || fail "a deleted demo book came back"
echo "installed starts bring the demo library"
