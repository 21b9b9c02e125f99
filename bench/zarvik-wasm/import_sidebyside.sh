#!/usr/bin/env bash
# Opening files in the engine module under node (the page's path), medians
# of ROUNDS rounds (default 3), interleaved with the anchor:
#  - loadSvg of 20k paths against rsvg-convert on the same file: the call's
#    time against rsvg-convert's whole process (goal: at most its time), the
#    module's heap against rsvg-convert's peak (goal: at most twice);
#  - loadSvg of the 80 MB, 80k-path file: it must import;
#  - loadDxf of 100,000 LINEs: MB/s of the text (goal: at least 30).
# Needs the native benchmarks (the files' writers) and the wasm tree built.
# Usage: bench/zarvik-wasm/import_sidebyside.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
module=$build/wasm/zarvik-wasm
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/process_tools_bench" write-svg "$work/paths.svg"
"$build/bench/process_tools_bench" write-svg "$work/big.svg" 80000 14
"$build/bench/import_tools_bench" write-dxf "$work/lines.dxf" 100000

engine() { node --no-experimental-fetch "$here/import_engine.mjs" "$module" "$@"; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

: >"$work/ours"
: >"$work/theirs"
for _ in $(seq "${ROUNDS:-3}"); do
  engine svg "$work/paths.svg" >>"$work/ours"
  /usr/bin/time -f '%e %M' -o "$work/t" rsvg-convert -o "$work/out.png" "$work/paths.svg"
  cat "$work/t" >>"$work/theirs"
done
ot=$(cut -d' ' -f1 "$work/ours" | median); oh=$(cut -d' ' -f2 "$work/ours" | median)
at=$(cut -d' ' -f1 "$work/theirs" | median); am=$(cut -d' ' -f2 "$work/theirs" | median)
awk -v mb="$(du -m "$work/paths.svg" | cut -f1)" -v ot="$ot" -v oh="$oh" -v at="$at" -v am="$am" 'BEGIN {
  printf "loadSvg 20k paths (%d MiB): engine %.0f ms, heap %d MiB; rsvg-convert %.0f ms, %.0f MiB peak; time ratio %.2f, memory ratio %.2f\n",
    mb, ot, oh, at * 1000, am / 1024, ot / (at * 1000), oh / (am / 1024) }'

if big=$(engine svg "$work/big.svg"); then
  echo "loadSvg 80k paths ($(du -m "$work/big.svg" | cut -f1) MiB): imported in ${big% *} ms, heap ${big#* } MiB"
else
  echo "loadSvg 80k paths ($(du -m "$work/big.svg" | cut -f1) MiB): FAILED"
fi

: >"$work/dxf"
for _ in $(seq "${ROUNDS:-3}"); do engine dxf "$work/lines.dxf" >>"$work/dxf"; done
awk -v b="$(stat -c %s "$work/lines.dxf")" -v t="$(cut -d' ' -f1 "$work/dxf" | median)" -v h="$(cut -d' ' -f2 "$work/dxf" | median)" 'BEGIN {
  printf "loadDxf 100,000 LINEs (%.1f MB): engine %.0f ms, %.1f MB/s, heap %d MiB\n", b / 1e6, t, b / 1e6 / (t / 1000), h }'
