#!/usr/bin/env bash
# Builds and runs every test: all of them under AddressSanitizer and
# UndefinedBehaviorSanitizer, the concurrency tests under ThreadSanitizer, and
# each fuzzer for its set time. Installs missing Debian packages first.
#
# The tests mostly wait on their servers and windows, so while one stage's
# tests run, the next stages build behind them at a lower priority.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test || exit 1

cores=$(nproc)
jobs=$((cores * 2))
failed=()
started=$(date +%s)

mark() { echo "=== $1 ($(( $(date +%s) - started )) s)"; }

configure() {
  cmake --preset "$1" >"build/$1-configure.log" 2>&1 || { cat "build/$1-configure.log"; return 1; }
}

# ThreadSanitizer needs a fixed memory layout.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  norandom=(setarch "$(uname -m)" -R)
fi

mkdir -p build
for preset in asan tsan fuzz; do
  configure "$preset" || failed+=("$preset")
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "Configuring failed: ${failed[*]}"
  exit 1
fi

# The later builds, one after the other, behind the ASan tests.
rm -f build/{tsan,fuzz}-{built,done}
(
  for preset in tsan fuzz; do
    if nice -n 15 cmake --build --preset "$preset" >"build/$preset-build.log" 2>&1; then
      touch "build/$preset-built"
    fi
    touch "build/$preset-done"
  done
) &
later=$!

# Runs a stage's tests: NAME COMMAND...
tests() {
  local name=$1
  shift
  mark "$name: tests"
  if "$@"; then
    mark "$name: passed"
  else
    mark "$name: FAILED"; failed+=("$name")
  fi
}

mark "asan: build"
if cmake --build --preset asan; then
  tests asan ctest --preset asan -j "$jobs"
else
  mark "asan: build FAILED"; failed+=(asan)
fi

# Waits for a background build; prints the end of its log when it failed.
built() {
  while [ ! -e "build/$1-done" ] && kill -0 "$later" 2>/dev/null; do
    sleep 2
  done
  if [ -e "build/$1-built" ]; then
    return 0
  fi
  mark "$1: build FAILED"
  grep -E "error|FAILED" "build/$1-build.log" | head -50
  tail -20 "build/$1-build.log"
  return 1
}

if built tsan; then
  tests tsan "${norandom[@]}" ctest --preset tsan -j "$cores"
else
  failed+=(tsan)
fi

if built fuzz; then
  tests fuzz ctest --preset fuzz -j "$cores"
else
  failed+=(fuzz)
fi
wait "$later" 2>/dev/null

if [ ${#failed[@]} -ne 0 ]; then
  echo "Failed stages: ${failed[*]}"
  exit 1
fi
echo "All stages passed in $(( $(date +%s) - started )) s."
