#!/usr/bin/env bash
# Builds and runs every test: all of them under AddressSanitizer and
# UndefinedBehaviorSanitizer, the concurrency tests under ThreadSanitizer, and
# each fuzzer for its set time. Installs missing Debian packages first.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 1

failed=()
stage() {
  local name=$1
  echo "=== $name"
  if cmake --preset "$name" >/dev/null && cmake --build --preset "$name" && ctest --preset "$name" -j "$(nproc)"; then
    echo "=== $name: passed"
  else
    echo "=== $name: FAILED"
    failed+=("$name")
  fi
}

stage asan
# ThreadSanitizer needs a fixed memory layout.
if setarch "$(uname -m)" -R true 2>/dev/null; then
  echo "=== tsan"
  if cmake --preset tsan >/dev/null && cmake --build --preset tsan && setarch "$(uname -m)" -R ctest --preset tsan -j "$(nproc)"; then
    echo "=== tsan: passed"
  else
    echo "=== tsan: FAILED"; failed+=(tsan)
  fi
else
  stage tsan
fi
stage fuzz

if [ ${#failed[@]} -ne 0 ]; then
  echo "Failed stages: ${failed[*]}"
  exit 1
fi
echo "All stages passed."
