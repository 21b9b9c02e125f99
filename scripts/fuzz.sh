#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UBSan) and runs
# each for the given number of seconds (default 60) on a copy of its corpus
# and its regression inputs; naming targets after the seconds runs only those.
#   scripts/fuzz.sh [-j JOBS] [SECONDS] [TARGET...]
# JOBS targets run side by side (default: half the processors, at least 1
# and at most 4; KV_FUZZ_JOBS sets it too), so 20 targets of 300 s take five
# rounds of 300 s at 4 jobs. A finding stops that target and
# leaves its input in build-fuzz/findings/; each target's line gives its run
# count or its finding, and the script fails when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

# By default half the processors, at most 4: each fuzzer keeps one busy.
cpus=$(nproc 2>/dev/null || echo 2)
default_jobs=$(( cpus / 2 ))
if [ "$default_jobs" -gt 4 ]; then default_jobs=4; fi
jobs=${KV_FUZZ_JOBS:-$default_jobs}
if [ "${1:-}" = "-j" ] || [ "${1:-}" = "--jobs" ]; then
  jobs=${2:?"-j needs a number of jobs"}
  shift 2
elif [[ "${1:-}" == -j?* ]]; then
  jobs=${1#-j}
  shift
fi
if ! [[ "$jobs" =~ ^[0-9]+$ ]]; then
  echo "fuzz.sh: the job count must be a whole number, not '$jobs'" >&2
  exit 2
fi
if [ "$jobs" -lt 1 ]; then jobs=1; fi

seconds=${1:-60}
shift || true
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "fuzz.sh: the seconds per target must be a whole number, not '$seconds'" >&2
  exit 2
fi
scripts/setup.sh
build=${KV_FUZZ_BUILD_DIR:-build-fuzz}
all=(project svg_path svg_import machine_profile plot_job command_args pdf eps ai dxf mesh inflate image
     trace_options halftone_options font_file webfont_catalog library_manifest library_artwork print_args)
if [ "$#" -gt 0 ]; then targets=("$@"); else targets=("${all[@]}"); fi
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV_FUZZ=ON -DKV_WASM=OFF -DKV_FRONTEND=OFF >/dev/null
cmake --build "$build" -j4 --target "${targets[@]/#/fuzz_}"
findings="$build/findings"
mkdir -p "$findings"

# One target: its corpus and regressions copied to a folder of its own, its
# log in findings/<target>.log, its result line in findings/<target>.result.
run_target() {
  local t=$1 work max_len=65536 line
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$t/." "$work/" 2>/dev/null || true
  cp -r "fuzz/regressions/$t/." "$work/" 2>/dev/null || true
  if [ "$t" = font_file ]; then
    # Font files are larger than the other inputs; an installed font seeds them.
    max_len=1048576
    cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$work/" 2>/dev/null || true
  fi
  if "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
       -artifact_prefix="$findings/$t-" "$work" > "$findings/$t.log" 2>&1; then
    line="ok: $(tail -n 1 "$findings/$t.log")"
  else
    line="finding: see $findings/$t.log ($(grep -m1 -oE "ERROR: [^ ]+ [^ ]+|runtime error: .{0,60}" \
      "$findings/$t.log" || echo "no sanitizer report"))"
  fi
  rm -rf "$work"
  echo "$line" > "$findings/$t.result"
  echo "== $t: $line"
}

echo "fuzzing ${#targets[@]} target(s), ${seconds} s each, $jobs at a time"
for t in "${targets[@]}"; do rm -f "$findings/$t.result"; done
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
wait || true

failed=0
for t in "${targets[@]}"; do
  if ! grep -q '^ok: ' "$findings/$t.result" 2>/dev/null; then
    failed=$((failed + 1))
    echo "   $t: $(cat "$findings/$t.result" 2>/dev/null || echo "no result")"
  fi
done
echo "$(( ${#targets[@]} - failed )) passed, $failed failed"
[ "$failed" -eq 0 ]
