#!/usr/bin/env bash
# Asks each installed hyphenation dictionary, once loaded from its patterns and once from the
# compiled cache, a million made-up words (CI asks twenty thousand beside one word per pattern),
# after a change to the cache's reader or writer:  scripts/hyphen-cache-long.sh [WORDS]
# Uses the build of scripts/test.sh (build/ci, or PELLIX_BUILD_DIR) and brings the tests up to
# date first. Takes a few minutes under the sanitizers.
set -euo pipefail
if [ $# -gt 1 ] || { [ $# -eq 1 ] && ! [[ $1 =~ ^[0-9]+$ ]]; }; then
  echo "usage: $0 [WORDS]" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
build=${PELLIX_BUILD_DIR:-build/ci}
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  echo "no build in $build: run scripts/test.sh once first" >&2
  exit 2
fi
cmake --build "$build" -j "${PELLIX_JOBS:-4}" --target hunspell_standin_tests
PELLIX_HYPHEN_WORDS=${1:-1000000} "$build/bin/hunspell_standin_tests" --gtest_filter='System/InstalledDictionary.*'
