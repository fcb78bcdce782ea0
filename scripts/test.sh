#!/usr/bin/env bash
# Installs what is missing, builds everything once with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (the fuzzer's coverage hooks compiled in), runs every test, then runs
# each file-reader fuzz target, linked from the same objects, for a short, fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
build=${PELLIX_BUILD_DIR:-build/ci}

stages=()
stage_start=$SECONDS
current=deps
end_stage() {
  stages+=("$(printf '%-10s %5ds' "$1" $((SECONDS - stage_start)))")
  stage_start=$SECONDS
  current=${2:-}
}
print_stages() {
  echo "== stage times"
  for s in "${stages[@]}"; do echo "   $s"; done
  if [ -n "$current" ]; then printf '   %-10s %5ds (stopped)\n' "$current" $((SECONDS - stage_start)); fi
  printf '   %-10s %5ds\n' total "$SECONDS"
  if [ -n "$build_cpu" ]; then printf '   %-10s %5ds (user+sys of every compile and link)\n' "build cpu" "$build_cpu"; fi
}
trap print_stages EXIT

# Processor seconds (user+sys) of every process this shell has waited for, from bash's own
# accounting: what a build costs on a busy machine, where its wall time says little. Sets
# cpu_now; run in this shell, not in $(...), whose subshell has children of its own.
children_cpu() {
  local f
  f=$(mktemp)
  times > "$f"
  cpu_now=$(awk 'NR == 2 { n = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); n += p[1] * 60 + p[2] } printf "%d", n }' "$f")
  rm -f "$f"
}
build_cpu=""

bash scripts/deps.sh
end_stage deps build

echo "== build (clang, sanitizers and fuzzer hooks on)"
launcher=()
if command -v ccache > /dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Files compiled with a precompiled header are cached only when ccache may overlook its time
  # stamps and defines; without these it still compiles them, uncached.
  sloppiness=$(ccache -k sloppiness 2> /dev/null || true)
  export CCACHE_SLOPPINESS="${sloppiness:+$sloppiness,}pch_defines,time_macros"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DPELLIX_SANITIZE=ON -DPELLIX_FUZZ=ON -DPELLIX_TESTS=ON
children_cpu
cpu_start=$cpu_now
cmake --build "$build" -j "$jobs"
children_cpu
build_cpu=$((cpu_now - cpu_start))
end_stage build tests

# A private sound server for the sound tests: sink "out" (the default output) and sink "in", whose
# monitor "in.monitor" is the default input. PulseAudio by default; PELLIX_SOUND_SERVER=pipewire
# runs PipeWire's PulseAudio server instead (pipewire, wireplumber and pipewire-pulse on a private
# session bus), as Debian's desktops do. Stopped on exit, also on failure. When none starts, the
# sound tests use the null devices and the server tests skip.
sound_dir=""
stop_sound_server() {
  [ -n "$sound_dir" ] || return 0
  local pid
  pid=$(cat "$sound_dir/pulse/pid" 2> /dev/null || true)
  if [ "${PELLIX_SOUND_SERVER:-pulseaudio}" = pulseaudio ]; then
    XDG_RUNTIME_DIR="$sound_dir" HOME="$sound_dir" pulseaudio --kill > /dev/null 2>&1 || true
  fi
  # PipeWire's daemons and their bus, by the ids they were started with.
  local pids
  pids=$(cat "$sound_dir/pids" 2> /dev/null || true)
  for p in $pids; do kill "$p" 2> /dev/null || true; done
  for p in $pid $pids; do
    for _ in $(seq 100); do kill -0 "$p" 2> /dev/null || break; sleep 0.1; done
  done
  rm -rf "$sound_dir"
  sound_dir=""
}
start_pulseaudio() {
  printf '%s\n' "load-module module-native-protocol-unix auth-anonymous=1 socket=$sound_dir/native" \
    "load-module module-null-sink sink_name=out" "load-module module-null-sink sink_name=in" \
    "set-default-sink out" "set-default-source in.monitor" > "$sound_dir/pellix.pa"
  command -v pulseaudio > /dev/null 2>&1 &&
    HOME="$sound_dir" pulseaudio -n -F "$sound_dir/pellix.pa" --exit-idle-time=-1 --daemonize=yes \
      --log-target=file:"$sound_dir/pulseaudio.log" > /dev/null 2>&1 &&
    PULSE_SERVER="unix:$sound_dir/native" pactl info > /dev/null 2>&1 &&
    echo "unix:$sound_dir/native"
}
start_pipewire() {
  local server="unix:$sound_dir/pulse/native"
  local program
  for program in pipewire pipewire-pulse wireplumber dbus-daemon; do
    command -v "$program" > /dev/null 2>&1 || { echo "!! $program is missing" >&2; return 1; }
  done
  (
    # Everything the daemons keep stays in the runtime folder.
    export HOME="$sound_dir" PIPEWIRE_RUNTIME_DIR="$sound_dir" XDG_CONFIG_HOME="$sound_dir/config" \
      XDG_STATE_HOME="$sound_dir/state" XDG_DATA_HOME="$sound_dir/data"
    dbus-daemon --session --address="unix:path=$sound_dir/bus" --fork --print-pid > "$sound_dir/pids"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$sound_dir/bus"
    pipewire > "$sound_dir/pipewire.log" 2>&1 &
    echo $! >> "$sound_dir/pids"
    for _ in $(seq 100); do [ -S "$sound_dir/pipewire-0" ] && break; sleep 0.1; done
    wireplumber > "$sound_dir/wireplumber.log" 2>&1 &
    echo $! >> "$sound_dir/pids"
    pipewire-pulse > "$sound_dir/pipewire-pulse.log" 2>&1 &
    echo $! >> "$sound_dir/pids"
  )
  for _ in $(seq 100); do PULSE_SERVER="$server" pactl info > /dev/null 2>&1 && break; sleep 0.1; done
  PULSE_SERVER="$server" pactl load-module module-null-sink sink_name=out > /dev/null &&
    PULSE_SERVER="$server" pactl load-module module-null-sink sink_name=in > /dev/null || return 1
  # The session manager takes the defaults once it has seen the new sinks.
  for _ in $(seq 100); do
    PULSE_SERVER="$server" pactl set-default-sink out > /dev/null 2>&1 &&
      PULSE_SERVER="$server" pactl set-default-source in.monitor > /dev/null 2>&1 &&
      [ "$(PULSE_SERVER="$server" pactl get-default-source 2> /dev/null)" = in.monitor ] && break
    sleep 0.1
  done
  [ "$(PULSE_SERVER="$server" pactl get-default-sink 2> /dev/null)" = out ] &&
    [ "$(PULSE_SERVER="$server" pactl get-default-source 2> /dev/null)" = in.monitor ] && echo "$server"
}
start_sound_server() {
  sound_dir=$(mktemp -d)
  export XDG_RUNTIME_DIR="$sound_dir"
  local kind=${PELLIX_SOUND_SERVER:-pulseaudio} server=""
  case "$kind" in
    pulseaudio) server=$(start_pulseaudio) || server="" ;;
    pipewire) server=$(start_pipewire) || server="" ;;
    *) echo "PELLIX_SOUND_SERVER is pulseaudio or pipewire, not $kind" >&2; exit 2 ;;
  esac
  if [ -n "$server" ]; then
    export PULSE_SERVER="$server"
    echo "== sound server: $kind at $PULSE_SERVER ($(pactl info | sed -n 's/^Server Name: //p'))"
  else
    echo "!!"
    echo "!! NOTICE: no $kind sound server could be started: the sound tests use the null devices"
    echo "!! (PELLIX_AUDIO_OUTPUT=null, PELLIX_AUDIO_INPUT=null) and the server tests skip."
    echo "!!"
    export PELLIX_AUDIO_OUTPUT=null PELLIX_AUDIO_INPUT=null
  fi
}
source scripts/pg_server.sh
trap 'stop_pg_server; stop_sound_server; print_stages' EXIT
start_sound_server
start_pg_server

echo "== tests"
# Twice as many tests as cores: many wait on a sound server, a database, a child program or a
# package tool, and on two cores those waits would otherwise leave the processors idle.
ctest --test-dir "$build" --output-on-failure -j "$((jobs * 2))"
# The fuzz targets need neither server.
stop_pg_server
stop_sound_server
end_stage tests fuzz

echo "== fuzz targets"
seconds=${PELLIX_FUZZ_SECONDS:-20}
# One target: its seeds copied into a scratch folder, a fixed seed so the run is repeatable
# (PELLIX_FUZZ_SEED=0 lets libFuzzer pick one). Its output is printed in one piece when it ends.
run_fuzzer() {
  local name=$1 work
  work=$(mktemp -d)
  if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$work/"; fi
  if ! ( cd "$work" && env ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp:print_suppressions=0" UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$root/$build/bin/$name" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -malloc_limit_mb=512 -timeout=10 -seed="${PELLIX_FUZZ_SEED:-1}" "$work" > "$work.log" 2>&1 ); then
    { echo "-- $name (${seconds}s)"; tail -n 80 "$work.log"; echo "fuzz target $name failed (reproducer in $work)"; }
    return 1
  fi
  echo "-- $name (${seconds}s): $(tail -n 1 "$work.log")"
  rm -rf "$work" "$work.log"
}
# As many targets at once as there are cores; every one runs to its end, any failure fails the stage.
fuzz_failed=0
running=0
while read -r name; do
  [ -n "$name" ] || continue
  if [ "$running" -ge "$jobs" ]; then
    wait -n || fuzz_failed=1
    running=$((running - 1))
  fi
  run_fuzzer "$name" &
  running=$((running + 1))
done < "$build/fuzzers.txt"
while [ "$running" -gt 0 ]; do
  wait -n || fuzz_failed=1
  running=$((running - 1))
done
[ "$fuzz_failed" -eq 0 ] || exit 1
end_stage fuzz
echo "== all tests and fuzz runs passed"
