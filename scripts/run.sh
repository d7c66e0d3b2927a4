#!/usr/bin/env bash
# Builds the program folder and starts the program. Installs missing Debian
# packages first. Without a display it starts under Xvfb when that is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Configured once; the build itself configures again when a CMake file
# changed, and otherwise builds only what changed.
if [ ! -f build/release/build.ninja ]; then
  cmake --preset release >/dev/null
fi
# The program and everything its folder ships (plug-ins, language packs,
# skins, sounds) are built by its target.
cmake --build --preset release --target Jux
dir=build/release/Jux
program="$dir/Jux"
if [ ! -x "$program" ]; then
  echo "The program was not built into $dir."
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ "${JUX_HEADLESS:-}" != "1" ] && command -v Xvfb >/dev/null; then
  # No display: start a virtual one for as long as the program runs.
  display=":$((90 + RANDOM % 100))"
  Xvfb "$display" -screen 0 800x800x24 >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null' EXIT
  # Until the display takes connections (at most 10 s).
  for _ in $(seq 100); do
    [ -S "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
  done
  echo "No DISPLAY: running under Xvfb on $display (screenshot: DISPLAY=$display import -window root shot.png)"
  DISPLAY="$display" "$program" "$@"
  exit $?
fi
exec "$program" "$@"
