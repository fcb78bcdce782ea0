#!/usr/bin/env bash
# Runs a command with the tests' private servers up, as scripts/test.sh runs the tests: a sound
# server (scripts/sound_server.sh) and a PostgreSQL server (scripts/pg_server.sh), both stopped
# and removed when the command ends, also on failure or Ctrl-C. Exits with the command's status.
#   bash scripts/with-servers.sh ctest --test-dir build/ci -R SoundServerTest.WaveOut
# Installs nothing: scripts/test.sh (or scripts/deps.sh test) does.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/sound_server.sh"
source "$here/pg_server.sh"
trap 'stop_pg_server; stop_sound_server' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
start_sound_server
start_pg_server
status=0
"$@" || status=$?
exit "$status"
