#!/usr/bin/env bash
# scripts/with-servers.sh leaves nothing in the home of the account that runs it: a sound client
# run under it (pactl, as the sound tests are clients) and the servers' own start and stop write
# only into their private folders. Run on a new empty home.
# Usage: with_servers_test.sh <source folder>
set -uo pipefail
src=${1:?usage: with_servers_test.sh <source folder>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -m 700 "$home"
# Without a sound server (none could start) there is no client to run.
client='[ -z "${PULSE_SERVER:-}" ] || pactl info > /dev/null'
if ! HOME="$home" bash "$src/scripts/with-servers.sh" sh -c "$client" > "$work/log" 2>&1; then
  echo "FAIL: with-servers.sh failed"; cat "$work/log"; exit 1
fi
left=$(cd "$home" && find . -mindepth 1 | sort)
if [ -n "$left" ]; then
  echo "FAIL: the run left this in the home:"; echo "$left"; exit 1
fi
echo "the run left the home as it was"
