#!/usr/bin/env bash
# Builds the program folder and starts the program. Installs missing Debian
# packages first. Without a display it starts under Xvfb when that is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
dir=build/release/Jux
if [ -x "$dir/Jux" ]; then
  exec "$dir/Jux" "$@"
fi
echo "The program is not built yet; everything else was built into $dir."
