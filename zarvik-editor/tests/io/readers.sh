#!/bin/sh
# The exports opened by readers that are not ours. $1: the editor test
# binary, $2: the folder it writes into, $3 (optional): the engine tree's
# folder, whose files must be the same bytes once its suite has run.
set -eu
tests="$1"
out="$2"
mkdir -p "$out"
"$tests" --gtest_filter=IoReaders.* > /dev/null
xmllint --noout "$out/effects.svg"
rsvg-convert -o "$out/effects_svg.png" "$out/effects_noimage.svg"
rsvg-convert -o "$out/effects_image.png" "$out/effects.svg"
qpdf --check "$out/effects.pdf" > /dev/null
pdfinfo "$out/effects.pdf" | grep -q "^Page size: *300 x 225 pts"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$out/effects.eps"
if command -v admesh > /dev/null; then
  report=$(admesh "$out/box.stl")
  echo "$report" | grep -Eq "Number of parts *: *1"
  echo "$report" | grep -Eq "Total disconnected facets *: *0 "
fi
if [ $# -ge 3 ] && [ -d "$3" ]; then
  for f in effects.svg effects.pdf effects.eps effects.dxf box.stl; do cmp "$out/$f" "$3/$f"; done
fi
echo "readers ok"
