#!/usr/bin/env bash
# Builds the application and runs it; arguments are files to open.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/env.sh
build=${KV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
if [ ! -x "$build/app/korvantile" ]; then
  echo "The window was not built: GTK 3 and WebKitGTK 4.1 are missing (see scripts/debian-packages.txt)." >&2
  exit 1
fi
exec "$build/app/korvantile" "$@"
