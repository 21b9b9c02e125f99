#!/usr/bin/env bash
# Opening files natively, whole processes side by side, interleaved, medians
# of ROUNDS rounds (default 3), with /usr/bin/time's CPU seconds and peak:
#  - loadSvg through the editor against the core SVG reader alone on the same
#    20k-path file (goal: at most 1.2x its time), and against rsvg-convert;
#  - the core reader against rsvg-convert (goal: peak memory at most rsvg's);
#  - loadDxf of 100,000 LINEs: MB/s of the text.
# The engine's counterparts under node: bench/zarvik-wasm/import_sidebyside.sh.
# Usage: bench/zarvik-editor/import_sidebyside.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
tools=$build/bench/import_tools_bench
writer=$build/bench/process_tools_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$writer" write-svg "$work/paths.svg"
"$tools" write-dxf "$work/lines.dxf" 100000

source "$(dirname "$0")/../common/sidebyside.sh"

echo "svg text: $(du -m "$work/paths.svg" | cut -f1) MiB"
OURS=("$tools" editor-svg "$work/paths.svg"); ANCHOR=("$tools" core-svg "$work/paths.svg")
run_pair "loadSvg through the editor" "the core reader"
OURS=("$tools" editor-svg "$work/paths.svg"); ANCHOR=(rsvg-convert -o "$work/out.png" "$work/paths.svg")
run_pair "loadSvg through the editor" "rsvg-convert"
OURS=("$tools" core-svg "$work/paths.svg"); ANCHOR=(rsvg-convert -o "$work/out.png" "$work/paths.svg")
run_pair "the core SVG reader" "rsvg-convert"

bytes=$(stat -c %s "$work/lines.dxf")
: >"$work/dxf"
for _ in $(seq "${ROUNDS:-3}"); do measure "$tools" editor-dxf "$work/lines.dxf" >>"$work/dxf"; done
awk -v b="$bytes" -v t="$(cut -d' ' -f1 "$work/dxf" | median)" -v m="$(cut -d' ' -f2 "$work/dxf" | median)" 'BEGIN {
  printf "loadDxf 100,000 LINEs (%.1f MB): %.2f s CPU, %.1f MB/s, %.0f MiB peak\n", b / 1e6, t, b / 1e6 / t, m / 1024 }'
