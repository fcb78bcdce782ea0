#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test, then runs each file-reader fuzz target for a short, fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

bash scripts/deps.sh

echo "== build (sanitizers on)"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLIX_SANITIZE=ON -DPELLIX_TESTS=ON
cmake --build build/test -j "$jobs"

echo "== tests"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== fuzz targets"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELLIX_FUZZ=ON -DPELLIX_TESTS=OFF
cmake --build build/fuzz -j "$jobs" --target pellix_fuzzers
seconds=${PELLIX_FUZZ_SECONDS:-20}
while read -r name; do
  [ -n "$name" ] || continue
  work=$(mktemp -d)
  if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$work/"; fi
  echo "-- $name (${seconds}s)"
  # A fixed seed keeps the run repeatable; PELLIX_FUZZ_SEED=0 lets libFuzzer pick one.
  if ! ( cd "$work" && "$root/build/fuzz/bin/$name" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -malloc_limit_mb=512 -timeout=10 -seed="${PELLIX_FUZZ_SEED:-1}" "$work" > "$work.log" 2>&1 ); then
    tail -n 80 "$work.log"
    echo "fuzz target $name failed (reproducer in $work)"
    exit 1
  fi
  tail -n 1 "$work.log"
  rm -rf "$work" "$work.log"
done < build/fuzz/fuzzers.txt
echo "== all tests and fuzz runs passed"
