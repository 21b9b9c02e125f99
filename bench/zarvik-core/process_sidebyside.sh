#!/usr/bin/env bash
# Whole processes side by side, interleaved, medians of ROUNDS rounds (default 3)
# of their CPU seconds and peak memory:
#  - `kvproj read` of a path-heavy and of an object-heavy project (20k small
#    objects) against a simdjson process reading and parsing the same file
#    (goal: at most 1.2x its time; peak memory at most the text plus the
#    model);
#  - our SVG import of 20k paths against rsvg-convert of the same file
#    (goal: faster, peak memory at most rsvg's).
# Usage: bench/zarvik-core/process_sidebyside.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
tools=$build/bench/process_tools_bench
kvproj=$build/zarvik-core/kvproj
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tools" write-project "$work/project.kv"
"$tools" write-project "$work/objects.kv" objects
"$tools" write-svg "$work/paths.svg"

source "$(dirname "$0")/../common/sidebyside.sh"

size_mib=$(du -m "$work/project.kv" | cut -f1)
echo "project text: ${size_mib} MiB"
OURS=("$kvproj" read "$work/project.kv"); ANCHOR=("$tools" simdjson "$work/project.kv")
run_pair "kvproj read" "simdjson process"
echo "object-heavy project text: $(du -m "$work/objects.kv" | cut -f1) MiB"
OURS=("$kvproj" read "$work/objects.kv"); ANCHOR=("$tools" simdjson "$work/objects.kv")
run_pair "kvproj read, object-heavy" "simdjson process"
echo "svg text: $(du -m "$work/paths.svg" | cut -f1) MiB"
OURS=("$tools" import-svg "$work/paths.svg"); ANCHOR=(rsvg-convert -o "$work/out.png" "$work/paths.svg")
run_pair "SVG import" "rsvg-convert"
