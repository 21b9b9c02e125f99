#!/bin/sh
# The yardstick of opening a large PDF: cairo writes 20 pages of 5,000 paths
# each (rsvg-convert of one SVG per page), poppler's pdftocairo -svg reads it,
# and import_bench's BM_read_pdf_file reads the same file. Run by hand from
# the source folder after building import_bench:
#   sh bench/zarvik-editor/pdf_anchor.sh build/bench/import_bench
set -eu
bench="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node -e '
let s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"816\" height=\"1056\">\n";
for (let i = 0; i < 5000; i++) {
  const x = (i % 70) * 11, y = Math.floor(i / 70) * 14;
  s += `<path d="M${x} ${y} l7 0 l0 7 c-1 2 -4 3 -7 0 z" fill="#336699" stroke="#000" stroke-width="0.5"/>\n`;
}
process.stdout.write(s + "</svg>\n");' > "$work/page.svg"
set --
for i in $(seq 20); do set -- "$@" "$work/page.svg"; done
rsvg-convert -f pdf -o "$work/paths.pdf" "$@"
pdfinfo "$work/paths.pdf" | grep Pages
start=$(date +%s%N)
pdftocairo -svg "$work/paths.pdf" "$work/out.svg"
end=$(date +%s%N)
echo "pdftocairo -svg: $(( (end - start) / 1000000 )) ms"
KV_BENCH_PDF="$work/paths.pdf" "$bench" --benchmark_filter=BM_read_pdf_file
