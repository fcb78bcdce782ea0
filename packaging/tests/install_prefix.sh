#!/usr/bin/env bash
# Installs the build into a fresh prefix for the checks of an installed program, with the probe
# that runs from the prefix's bin folder as the program does.
# Usage: install_prefix.sh <build folder> <prefix>
set -euo pipefail
build=$(realpath "$1"); prefix=$2
rm -rf "$prefix"
log=$(mktemp); trap 'rm -f "$log"' EXIT
{ cmake --install "$build" --prefix "$prefix" &&
  cmake --install "$build" --prefix "$prefix" --component pellix_probe; } >"$log" 2>&1 ||
  { cat "$log"; echo "FAIL: install into $prefix" >&2; exit 1; }
echo "installed into $prefix"
