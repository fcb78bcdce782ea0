#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it with its demo content.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLIX_TESTS=OFF
cmake --build build/release -j "$(nproc)"

# The demo reading library goes into the documents root; files already there are kept.
if [ -x build/release/bin/install_library ] && [ -d build/release/library/image ]; then
  build/release/bin/install_library build/release/library/image
fi

if [ -x build/release/bin/pellix ]; then
  exec build/release/bin/pellix "$@"
fi
# Until the main program exists: the reading window on a reading-text file given here, or on a
# built-in text of three sentences.
exec build/release/bin/pagewell_reader "$@"
