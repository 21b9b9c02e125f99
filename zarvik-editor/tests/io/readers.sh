#!/bin/sh
# The exports opened by readers that are not ours. $1: the editor test
# binary, $2: the folder it writes into, $3 (optional): the engine tree's
# folder, whose files must be the same bytes once its suite has run, $4
# (optional): tools/dxf-check with its npm packages installed.
set -eu
tests="$1"
out="$2"
mkdir -p "$out"
"$tests" --gtest_filter=IoReaders.* > /dev/null

# The mean absolute difference of two pictures of one size, per channel, as
# a share of full scale; fails above 2 %. Transparent parts count as white.
same_picture() {
  for f in "$1" "$2"; do pngtopnm -mix -background=white "$f" > "$f.ppm"; done
  for c in 0 1 2; do
    pamarith -difference "$1.ppm" "$2.ppm" | pamchannel "$c" | pamsumm -mean -brief |
      awk -v a="$1" -v b="$2" -v c="$c" '{ share = $1 / 255 * 100;
        printf "%s / %s channel %d: %.2f %%\n", a, b, c, share; exit share > 2 }'
  done
  rm -f "$1.ppm" "$2.ppm"
}
xmllint --noout "$out/effects.svg"
rsvg-convert -o "$out/effects_svg.png" "$out/effects_noimage.svg"
rsvg-convert -o "$out/effects_image.png" "$out/effects.svg"
qpdf --check "$out/effects.pdf" > /dev/null
pdfinfo "$out/effects.pdf" | grep -q "^Page size: *300 x 225 pts"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$out/effects.eps"

# One picture of the drawing from each of our writers, by three renderers.
pdftoppm -r 96 -png -singlefile "$out/effects.pdf" "$out/effects_pdf"
gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r96 -sOutputFile="$out/effects_eps.png" "$out/effects.eps"
same_picture "$out/effects_svg.png" "$out/effects_pdf.png"
same_picture "$out/effects_svg.png" "$out/effects_eps.png"
same_picture "$out/effects_pdf.png" "$out/effects_eps.png"

# A PDF of the same drawing made by cairo, read by our reader and written
# back as SVG, pictures the same as cairo's PDF.
rm -f "$out/effects_cairo.pdf" "$out/effects_from_pdf.svg"
rsvg-convert -f pdf -o "$out/effects_cairo.pdf" "$out/effects_noimage.svg"
"$tests" --gtest_filter=IoReadersBack.* > /dev/null
pdftoppm -r 96 -png -singlefile "$out/effects_cairo.pdf" "$out/effects_cairo"
rsvg-convert -o "$out/effects_from_pdf.png" "$out/effects_from_pdf.svg"
same_picture "$out/effects_cairo.png" "$out/effects_from_pdf.png"

if [ $# -ge 4 ] && [ -d "$4/node_modules/dxf-parser" ]; then
  node "$4/check.js" "$out/effects.dxf" "$out/effects_dxf_shapes.txt"
fi

# ezdxf (Debian's python3-ezdxf, which scripts/setup.sh installs) reads our
# DXF exports strictly and in recover mode, and the DXF fixtures as our reader
# does. Debian's own python3 has it; another one earlier on PATH may not.
ezdxf_python=""
for py in /usr/bin/python3 python3; do
  if command -v "$py" > /dev/null && "$py" -c "import ezdxf" 2> /dev/null; then ezdxf_python="$py"; break; fi
done
if [ -n "$ezdxf_python" ]; then
  check="$(dirname "$0")/../../../tools/dxf-check/ezdxf_check.py"
  "$ezdxf_python" "$check" export "$out/effects.dxf" "$out/effects_dxf_shapes.txt"
  "$ezdxf_python" "$check" export "$out/effects_mm.dxf" "$out/effects_dxf_shapes.txt" 4
  if [ $# -ge 5 ]; then
    "$ezdxf_python" "$check" extents "$out/dxf_fixture_extents.txt" "$5"
  fi
else
  echo "SKIPPED: the ezdxf check of the DXF export and import (python3-ezdxf is not installed; scripts/setup.sh installs it)"
fi

if command -v admesh > /dev/null; then
  report=$(admesh "$out/box.stl")
  echo "$report" | grep -Eq "Number of parts *: *1"
  echo "$report" | grep -Eq "Total disconnected facets *: *0 "
fi
if [ $# -ge 3 ] && [ -d "$3" ]; then
  for f in effects.svg effects.pdf effects.eps effects.dxf effects_mm.dxf box.stl; do cmp "$out/$f" "$3/$f"; done
fi
echo "readers ok"
