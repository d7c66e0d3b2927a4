#!/usr/bin/env bash
# Builds the optimised tree and runs every benchmark binary in bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
cmake --preset release >/dev/null
cmake --build --preset release
status=0
for b in build/release/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  echo "=== $(basename "$b")"
  "$b" "$@" || status=1
done
exit $status
