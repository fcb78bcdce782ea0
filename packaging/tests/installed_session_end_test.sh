#!/usr/bin/env bash
# The installed program ended as a logout or shutdown ends it keeps the learner's profile: SIGTERM,
# SIGHUP and SIGINT end it as a close does (the profile written, status 0), a first start's new
# profile included, and so does the loss of its X11 display (Xvfb ended under it), where nothing
# of the windows is left to close. A profile of an older version shows the save: it is written
# back in the current version.
# Usage: installed_session_end_test.sh <installed prefix> <source folder>
set -euo pipefail
prefix=$(realpath "$1"); src=$(realpath "$2")
tmp=$(mktemp -d)
xvfb=
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ ! -s "$tmp/err" ] || sed 's/^/  pellix: /' "$tmp/err" >&2; exit 1; }
# The sanitizers' suppressions, kept where the program finds them whatever its folder.
if [[ "${LSAN_OPTIONS:-}" == *suppressions=* ]]; then
  supp=${LSAN_OPTIONS#*suppressions=}; supp=${supp%%:*}
  cp "$supp" "$tmp/lsan.supp"
  export LSAN_OPTIONS=${LSAN_OPTIONS/$supp/$tmp/lsan.supp}
fi

# A new home for the next start.
new_home() { home=$(mktemp -d -p "$tmp"); mkdir -m 700 "$home/run"; }

# Starts the installed program on $home (platform $1, the rest its arguments) and waits until its
# main window has painted; $pid is the program.
start_program() {
  local platform=$1; shift
  rm -f "$tmp/startup" "$tmp/err"
  exec 3>"$tmp/startup"
  (cd "$home" && env -u PELLIX_REGISTRY_DIR -u PELLIX_REGISTRY_MACHINE -u PELLIX_REGISTRY_USER \
    -u PELLIX_REGISTRY_OVERLAY -u PELLIX_PREFIX -u LD_LIBRARY_PATH -u SESSION_MANAGER HOME="$home" \
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM="$platform" PELLIX_AUDIO_OUTPUT=null PELLIX_AUDIO_INPUT=null \
    PELLIX_STARTUP_FD=3 "$prefix/bin/pellix" "$@") 2>"$tmp/err" &
  pid=$!
  exec 3>&-
  for _ in $(seq 1 3000); do
    grep -q painted "$tmp/startup" 2>/dev/null && return 0
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  fail "pellix $* did not reach its main window"
}

# Waits (bounded) for the program's end; $status is its exit status.
wait_end() {
  for _ in $(seq 1 1200); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 $pid 2>/dev/null; then kill -KILL $pid; wait $pid || true; fail "$1: the program did not end"; fi
  status=0; wait $pid || status=$?
}

# The profile's first four bytes are its version, little-endian.
version_of() { od -An -tu4 -N4 "$1" | tr -d ' '; }

for signal in TERM HUP INT; do
  # A first start on a new home: the new profile is written.
  new_home
  start_program offscreen
  kill -$signal $pid
  wait_end "SIG$signal on a first start"
  [ "$status" -eq 0 ] || fail "SIG$signal on a first start: status $status"
  profile=$home/.local/share/Morvath/Pellix/LastData.pdt
  [ -s "$profile" ] || fail "SIG$signal on a first start: no profile"
  [ "$(version_of "$profile")" = 11 ] || fail "SIG$signal on a first start: profile version $(version_of "$profile")"

  # A learner's profile of an older version, named on the command line: written back.
  new_home
  cp "$src/fuzz/corpus/profile_fuzz/version9.pdt" "$home/lea.pdt"
  start_program offscreen "$home/lea.pdt"
  [ "$(version_of "$home/lea.pdt")" = 9 ] || fail "the profile changed before the end"
  kill -$signal $pid
  wait_end "SIG$signal"
  [ "$status" -eq 0 ] || fail "SIG$signal: status $status"
  [ "$(version_of "$home/lea.pdt")" = 11 ] || fail "SIG$signal: the profile was not written"
done

# An X server of the test's own on a free display; $xvfb is its process. It listens on the
# abstract socket only: a socket in /tmp/.X11-unix would make that folder, owned by whoever runs
# the test, where the machine's own X servers put theirs.
start_xvfb() {
  exec 4>"$tmp/display"
  Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp -nolisten unix >"$tmp/xvfb.log" 2>&1 &
  xvfb=$!
  exec 4>&-
  for _ in $(seq 1 300); do [ -s "$tmp/display" ] && break; sleep 0.1; done
  local display
  display=$(head -1 "$tmp/display")
  [ -n "$display" ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
  export DISPLAY=:$display
}

if ! command -v Xvfb >/dev/null; then
  echo "Xvfb is not installed: the lost display is not tried"
  echo "the installed program keeps its profile at the session's end"
  exit 0
fi
x11_folder_before=$([ -e /tmp/.X11-unix ] && echo yes || true)
start_xvfb
# The X11 keyboard library hands strndup a name that its buffer does not end with a NUL, which
# strndup allows; the sanitizer's strict string checks would report it as a read past the buffer.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; fi

# The display goes: Xvfb ended under the program.
new_home
cp "$src/fuzz/corpus/profile_fuzz/version9.pdt" "$home/lea.pdt"
start_program xcb "$home/lea.pdt"
kill $xvfb; wait $xvfb 2>/dev/null || true; xvfb=
wait_end "the lost display"
[ "$(version_of "$home/lea.pdt")" = 11 ] || fail "the lost display: the profile was not written"
[ "$status" -eq 0 ] || fail "the lost display: status $status"
grep -q "the connection to the display was lost" "$tmp/err" || fail "the lost display was not said"
[ -n "$x11_folder_before" ] || [ ! -e /tmp/.X11-unix ] || fail "the test's X server left /tmp/.X11-unix behind"
echo "the installed program keeps its profile at the session's end"
