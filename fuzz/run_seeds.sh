#!/usr/bin/env bash
# Runs a fuzz target once over each of its seeds, as the fuzz stage starts it, and checks that
# it ran clean and left nothing behind: each PATTERN names what the run makes on disk, @PID@
# standing for the run's process id and @TMP@ for the temporary folder.
#   run_seeds.sh TARGET SEED_FOLDER [PATTERN...]
set -u
target=$1
seeds=$2
shift 2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$target" -rss_limit_mb=2048 -malloc_limit_mb=512 "$seeds"/* > "$log" 2>&1 &
pid=$!
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
  tail -n 80 "$log"
  echo "$(basename "$target") failed on its seeds (status $status)"
fi
for pattern in "$@"; do
  path=${pattern//@PID@/$pid}
  path=${path//@TMP@/${TMPDIR:-/tmp}}
  if [ -e "$path" ]; then
    echo "left behind: $path"
    rm -rf "$path"
    status=1
  fi
done
[ "$status" -eq 0 ]
