#!/usr/bin/env bash
# Long fuzzing runs: every libFuzzer target for SECONDS (default 600) each, as
# many at once as there are cores, in build/fuzz-long. The test command runs
# each target for 20 s only. A crash leaves its input in
# build/fuzz-long/fuzz-work/<target>/crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
bash scripts/install-deps.sh test
cmake --preset fuzz -B build/fuzz-long -DJUX_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build build/fuzz-long --target fuzzers
ctest --test-dir build/fuzz-long -R '_run$' -j "$(nproc)" --output-on-failure
