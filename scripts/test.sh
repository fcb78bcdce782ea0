#!/usr/bin/env bash
# Installs what is missing, builds everything once with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (the fuzzer's coverage hooks compiled in), runs every test, then runs
# each file-reader fuzz target, linked from the same objects, for a short, fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
# The build folder, relative to the source tree unless absolute.
build=${PELLIX_BUILD_DIR:-build/ci}
[[ $build == /* ]] || build=$root/$build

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

bash scripts/deps.sh test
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

echo "== tests"
# Twice as many tests as cores: many wait on a sound server, a database, a child program or a
# package tool, and on two cores those waits would otherwise leave the processors idle. The
# private servers run for the tests only: the fuzz targets need neither.
bash scripts/with-servers.sh ctest --test-dir "$build" --output-on-failure -j "$((jobs * 2))"
end_stage tests fuzz

echo "== fuzz targets"
seconds=${PELLIX_FUZZ_SECONDS:-20}
# One target: its seeds copied into a scratch folder, a fixed seed so the run is repeatable
# (PELLIX_FUZZ_SEED=0 lets libFuzzer pick one). Its output is printed in one piece when it ends.
# Qt's GUI application looks into the runtime folder at its start (is it in a Flatpak?), and makes
# the folder when it is missing, or /tmp/runtime-$USER with a warning when none is named: the
# targets that start one would leave it behind. Each target has one of its own, removed with its
# scratch folder.
run_fuzzer() {
  local name=$1 work
  work=$(mktemp -d)
  if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$work/"; fi
  if ! ( cd "$work" && env XDG_RUNTIME_DIR="$work.run" ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp:print_suppressions=0" UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$build/bin/$name" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -malloc_limit_mb=512 -timeout=10 -seed="${PELLIX_FUZZ_SEED:-1}" "$work" > "$work.log" 2>&1 ); then
    { echo "-- $name (${seconds}s)"; tail -n 80 "$work.log"; echo "fuzz target $name failed (reproducer in $work)"; }
    return 1
  fi
  echo "-- $name (${seconds}s): $(tail -n 1 "$work.log")"
  rm -rf "$work" "$work.log" "$work.run"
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
