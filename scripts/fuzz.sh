#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UBSan) and runs
# each for the given number of seconds (default 60) on a copy of its corpus
# and its regression inputs, one after another; naming targets after the
# seconds runs only those. A finding stops that target and leaves its input
# in build-fuzz/findings/; each target's last log line gives its run count.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
scripts/setup.sh
build=${KV_FUZZ_BUILD_DIR:-build-fuzz}
all=(project svg_path svg_import machine_profile plot_job command_args pdf eps ai dxf mesh inflate image
     trace_options halftone_options font_file webfont_catalog library_manifest library_artwork print_args)
if [ "$#" -gt 0 ]; then targets=("$@"); else targets=("${all[@]}"); fi
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV_FUZZ=ON -DKV_WASM=OFF -DKV_FRONTEND=OFF >/dev/null
cmake --build "$build" -j4 --target "${targets[@]/#/fuzz_}"
mkdir -p "$build/findings"
failed=0
for t in "${targets[@]}"; do
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$t/." "$work/" 2>/dev/null || true
  cp -r "fuzz/regressions/$t/." "$work/" 2>/dev/null || true
  max_len=65536
  if [ "$t" = font_file ]; then
    # Font files are larger than the other inputs; an installed font seeds them.
    max_len=1048576
    cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$work/" 2>/dev/null || true
  fi
  echo "== $t (${seconds} s)"
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
       -artifact_prefix="$build/findings/$t-" "$work" > "$build/findings/$t.log" 2>&1; then
    echo "   finding: see $build/findings/$t.log"
    failed=$((failed + 1))
  else
    tail -n 1 "$build/findings/$t.log"
  fi
  rm -rf "$work"
done
echo "$(( ${#targets[@]} - failed )) passed, $failed failed"
[ "$failed" -eq 0 ]
