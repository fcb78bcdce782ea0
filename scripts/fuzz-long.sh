#!/usr/bin/env bash
# Runs one fuzz target for longer than CI does, with a seed libFuzzer picks at random, before a
# reader lands:  scripts/fuzz-long.sh NAME MINUTES   (NAME as listed in build/ci/fuzzers.txt)
# Uses the build of scripts/test.sh (build/ci, or PELLIX_BUILD_DIR) and brings the target up to
# date first. The target's seed corpus is copied to a work folder, so the seeds stay as they are;
# the work folder is printed at the end and keeps what the run found (and any reproducer).
set -euo pipefail
if [ $# -ne 2 ] || ! [[ $2 =~ ^[0-9]+$ ]] || [ "$2" -eq 0 ]; then
  echo "usage: $0 NAME MINUTES" >&2
  exit 2
fi
name=$1
minutes=$2
cd "$(dirname "$0")/.."
root=$(pwd)
build=${PELLIX_BUILD_DIR:-build/ci}
[[ $build == /* ]] || build=$(pwd)/$build
if [ ! -f "$build/fuzzers.txt" ]; then
  echo "no fuzz build in $build: run scripts/test.sh once first" >&2
  exit 2
fi
if ! grep -qx "$name" "$build/fuzzers.txt"; then
  echo "unknown fuzz target $name; one of:" >&2
  sed 's/^/  /' "$build/fuzzers.txt" >&2
  exit 2
fi
cmake --build "$build" -j "${PELLIX_JOBS:-4}" --target "$name"

work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-long-$name-XXXXXX")
mkdir -p "$work/corpus"
if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$work/corpus/"; fi
echo "-- $name for $minutes min (work folder $work)"
status=0
( cd "$work" && env ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 \
    LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$build/bin/$name" -max_total_time=$((minutes * 60)) -rss_limit_mb=2048 \
    -malloc_limit_mb=512 -timeout=10 -print_final_stats=1 corpus > run.log 2>&1 ) || status=$?
grep -E '^(INFO: Seed|stat::number_of_executed_units|stat::new_units_added)' "$work/run.log" || true
if [ "$status" -ne 0 ]; then
  tail -n 80 "$work/run.log"
  echo "fuzz target $name failed; reproducer and log in $work"
  exit 1
fi
tail -n 1 "$work/run.log"
echo "fuzz target $name found nothing in $minutes min; new inputs are in $work/corpus"
