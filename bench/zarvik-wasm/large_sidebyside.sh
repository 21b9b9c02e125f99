#!/usr/bin/env bash
# Large drawings (100,000 squares as SVG, DXF and PDF; 200,000 hatching
# polylines as SVG) through the engine module as the page imports them
# (large_import.mjs), beside an independent tool drawing the same file:
# rsvg-convert for SVG, pdftocairo for PDF (whole processes, /usr/bin/time).
# Goals: the import (worker and page together) at most twice the tool's
# time, at most 1 GiB in either engine.
# Needs the wasm tree built. Usage: bench/zarvik-wasm/large_sidebyside.sh [BUILD_DIR] [COUNT]
set -euo pipefail
build=${1:-build}
count=${2:-100000}
module=$build/wasm/zarvik-wasm
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node "$here/large_files.mjs" "$work" "$count"

tool() {
  /usr/bin/time -f '%e %M' -o "$work/t" "$@" >/dev/null 2>&1 || { echo "failed"; return; }
  awk '{printf "%.0fms %.0fMiB", $1 * 1000, $2 / 1024}' "$work/t"
}
for f in squares.svg hatching.svg lines.dxf squares.pdf; do
  kind=${f##*.}
  ours=$(node --no-experimental-fetch "$here/large_import.mjs" "$module" "$kind" "$work/$f" || true)
  case $kind in
    svg) theirs="rsvg-convert $(tool rsvg-convert -o "$work/out.png" "$work/$f")" ;;
    pdf) theirs="pdftocairo $(tool pdftocairo -png -singlefile "$work/$f" "$work/out")" ;;
    *) theirs="-" ;;
  esac
  echo "$f ($(du -m "$work/$f" | cut -f1) MiB): $ours | $theirs"
done
if ! command -v vpype >/dev/null; then
  echo "vpype is not installed here: the hatching's HPGL job has no anchor"
fi
