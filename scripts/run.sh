#!/usr/bin/env bash
# Builds the application and runs it; arguments are files to open.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/env.sh
build=${KV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
if [ -x "$build/app/korvantile" ]; then
  exec "$build/app/korvantile" "$@"
fi
# Until the desktop shell is built, check a project file natively.
exec "$build/zarvik-core/kvproj" read "${1:-zarvik-core/tests/fixtures/minimal.kv}"
