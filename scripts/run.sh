#!/usr/bin/env bash
# Builds the program folder and starts the program. Installs the missing
# Debian packages the program needs first. Without a display it starts under
# Xvfb, on a display number Xvfb finds free.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
# Configured once, without the benchmarks (their libraries are the tests'
# packages); the build itself configures again when a CMake file changed,
# and otherwise builds only what changed.
if [ ! -f build/release/build.ninja ]; then
  cmake --preset release -DJUX_BENCH=OFF >/dev/null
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
  # No display: start a virtual one for as long as the program runs. Xvfb
  # writes the number of the display it took once that takes connections.
  log=build/release/xvfb.log
  exec {numbers}< <(exec Xvfb -displayfd 1 -screen 0 800x800x24 2>"$log")
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null' EXIT
  number=""
  read -r -t 10 -u "$numbers" number || true
  if ! [[ "$number" =~ ^[0-9]+$ ]]; then
    echo "Xvfb did not start a display (see $log):" >&2
    tail -5 "$log" >&2
    exit 1
  fi
  display=":$number"
  echo "No DISPLAY: running under Xvfb on $display (a screenshot, with ImageMagick installed: DISPLAY=$display import -window root shot.png)"
  DISPLAY="$display" "$program" "$@"
  exit $?
fi
exec "$program" "$@"
