#!/usr/bin/env bash
# Ear clipping and offsetting in process beside the JavaScript libraries a
# user would pick instead, on the same rings: mapbox earcut against
# export_bench's BM_Earcut, ClipperOffset (js-angusj-clipper) against
# overlay_bench's BM_OffsetRingBy4 (goal: ratio at most 1.0). The npm
# packages live in a scratch folder outside the repository:
#   mkdir /tmp/anchors && (cd /tmp/anchors && npm install earcut@2 js-angusj-clipper)
#   bench/zarvik-core/geom_sidebyside.sh /tmp/anchors [BUILD_DIR]
set -euo pipefail
npm_dir=$1
build=${2:-build}
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/export_bench" --benchmark_filter='BM_Earcut/(256|1024|4096|16384)/' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null | grep '_median' >"$work/ours"
"$build/bench/overlay_bench" --benchmark_filter='BM_OffsetRingBy4' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null | grep '_median' >>"$work/ours"
{ node "$here/anchors/earcut.mjs" "$npm_dir"; node "$here/anchors/clipper_offset.mjs" "$npm_dir"; } >"$work/theirs"
# csv: "name_median",iterations,real_time,cpu_time,time_unit,...
# The anchors print "NAME LIBRARY MS ms ...".
awk -F, 'NR == FNR { gsub(/"/, "", $1); sub(/_median$/, "", $1); ours[$1] = $4; next }
  { printf "%s: ours %.3f ms, %s %.3f ms, ratio %.2f\n", $1, ours[$1], $2, $3, ours[$1] / $3 }' \
  "$work/ours" FS=' ' "$work/theirs"
