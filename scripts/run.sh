#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it with its demo content.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh run
# Configured once; later builds configure again by themselves when a CMake file changed.
if [ ! -f build/release/build.ninja ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLIX_TESTS=OFF
fi
cmake --build build/release -j "$(nproc)"

# The demo reading library and the default word lists go into the documents root; files already
# there are kept.
for image in build/release/library/image build/release/wordlists/image; do
  if [ -x build/release/bin/install_library ] && [ -d "$image" ]; then
    build/release/bin/install_library "$image"
  fi
done

# The first start begins a new learner's profile and shows the welcome pane; closing the window
# writes it (~/.local/share/Morvath/Pellix/LastData.pdt), and later starts open it again.
exec build/release/bin/pellix "$@"
