#!/usr/bin/env bash
# Builds everything and runs every test (native, WebAssembly under node, front end).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/env.sh
build=${KV_BUILD_DIR:-build}
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"
# The benchmarks are compiled, not run, so a change that breaks one fails here.
cmake --build "$build" -j"$jobs" --target benchmarks
ctest --test-dir "$build" --output-on-failure -j"$jobs"
