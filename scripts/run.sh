#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it with its demo content.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLIX_TESTS=OFF
cmake --build build/release -j "$(nproc)"

# The demo reading library and the default word lists go into the documents root; files already
# there are kept.
for image in build/release/library/image build/release/wordlists/image; do
  if [ -x build/release/bin/install_library ] && [ -d "$image" ]; then
    build/release/bin/install_library "$image"
  fi
done

# The first start makes the learner's profile (~/.local/share/Morvath/Pellix/LastData.pdt) and
# shows the welcome pane; later starts open that profile again.
exec build/release/bin/pellix "$@"
