#!/usr/bin/env bash
# Runs a fuzz target once over each of its seeds, as the fuzz stage starts it, and checks that
# it ran clean and left nothing behind: each PATTERN names what the run makes on disk, @PID@
# standing for the run's process id and @TMP@ for the temporary folder. A folder a pattern names
# in /dev/shm is also made for an ended run beforehand, and must be gone.
#   run_seeds.sh TARGET SEED_FOLDER [PATTERN...]
set -u
target=$1
seeds=$2
shift 2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# A run ended by a crash or a timeout leaves its folder in memory; the next start removes it.
dead=$(sh -c 'echo $$') # the id of a process that is over
stale=()
for pattern in "$@"; do
  case $pattern in
    /dev/shm/*)
      path=${pattern//@PID@/$dead}
      if [ -d /dev/shm ] && [ ! -e "$path" ] && mkdir -p "$path/registry"; then stale+=("$path"); fi ;;
  esac
done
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
for path in "${stale[@]}"; do
  if [ -e "$path" ]; then
    echo "a folder of an ended run was kept: $path"
    rm -rf "$path"
    status=1
  fi
done
[ "$status" -eq 0 ]
