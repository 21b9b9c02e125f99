#!/usr/bin/env bash
# Opening files natively, whole processes side by side, interleaved, medians
# of ROUNDS rounds (default 3), with /usr/bin/time's CPU seconds and peak:
#  - loadSvg through the editor against the core SVG reader alone on the same
#    20k-path file (goal: at most 1.2x its time), and against rsvg-convert;
#  - the core reader against rsvg-convert (goal: peak memory at most rsvg's);
#  - loadDxf of 100,000 LINEs: MB/s of the text;
#  - loadDxf against ezdxf and loadPdf against mutool (below).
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

# Against the readers a user would pick instead, when installed: ezdxf's
# readfile (python3-ezdxf) on 10k and 25k LINEs, and mutool draw -F svg
# (mupdf-tools) on PDFs of 5,000 paths a page, 1 and 3 pages (written by
# rsvg-convert from SVG pages).
# Debian's python3 (the package's home), not another one earlier on PATH.
py=${PYTHON:-/usr/bin/python3}
if "$py" -c 'import ezdxf' 2>/dev/null; then
  for n in 10000 25000; do
    "$tools" write-dxf "$work/l$n.dxf" "$n"
    OURS=("$tools" editor-dxf "$work/l$n.dxf"); ANCHOR=("$py" -c 'import ezdxf, sys; ezdxf.readfile(sys.argv[1])' "$work/l$n.dxf")
    run_pair "loadDxf $n LINEs" "ezdxf readfile"
  done
else
  echo "ezdxf is not installed (apt-get install python3-ezdxf)"
fi
if command -v mutool >/dev/null; then
  node -e '
let s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"816\" height=\"1056\">\n";
for (let i = 0; i < 5000; i++) {
  const x = (i % 70) * 11, y = Math.floor(i / 70) * 14;
  s += `<path d="M${x} ${y} l7 0 l0 7 c-1 2 -4 3 -7 0 z" fill="#336699" stroke="#000" stroke-width="0.5"/>\n`;
}
process.stdout.write(s + "</svg>\n");' >"$work/page.svg"
  for pages in 1 3; do
    set --
    for _ in $(seq "$pages"); do set -- "$@" "$work/page.svg"; done
    rsvg-convert -f pdf -o "$work/p$pages.pdf" "$@"
    OURS=("$tools" editor-pdf "$work/p$pages.pdf"); ANCHOR=(mutool draw -q -F svg -o "$work/out%d.svg" "$work/p$pages.pdf")
    run_pair "loadPdf $pages page(s) of 5,000 paths" "mutool draw -F svg"
  done
else
  echo "mutool is not installed (apt-get install mupdf-tools)"
fi
