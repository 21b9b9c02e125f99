#!/usr/bin/env bash
# The start of a command: kv-invoke running app_version (a body that does
# nothing) against a bare C++ program built here, whole processes, STARTS
# runs each (default 50) in a loop per round, interleaved, medians of ROUNDS
# rounds (default 3) of the CPU per start (goal: at most 10 ms above the bare
# program). Then what the dynamic loader did for one start (the libraries
# loaded and its own time) and where a start's time goes (perf, if present).
# BEFORE=PATH also times another kv-invoke (e.g. an older build) in the
# same rounds.
# Usage: [BEFORE=PATH] bench/kv-app/start_sidebyside.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
invoke=$(realpath "$build/app/kv-invoke")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#include <iostream>\nint main() { std::cout << "\\"1.2.9\\"" << std::endl; }\n' >"$work/bare.cpp"
c++ -O2 "$work/bare.cpp" -o "$work/bare"

source "$(dirname "$0")/../common/sidebyside.sh"

starts=${STARTS:-50}
cat >"$work/loop" <<LOOP
#!/bin/sh
i=0
while [ \$i -lt $starts ]; do "\$@" app_version >/dev/null; i=\$((i + 1)); done
LOOP
chmod +x "$work/loop"
: >"$work/ours"
: >"$work/theirs"
: >"$work/before"
for _ in $(seq "${ROUNDS:-3}"); do
  measure "$work/loop" "$invoke" >>"$work/ours"
  measure "$work/loop" "$work/bare" >>"$work/theirs"
  if [ -n "${BEFORE:-}" ]; then measure "$work/loop" "$BEFORE" >>"$work/before"; fi
done
ot=$(cut -d' ' -f1 "$work/ours" | median)
at=$(cut -d' ' -f1 "$work/theirs" | median)
awk -v n="$starts" -v ot="$ot" -v at="$at" 'BEGIN {
  printf "kv-invoke app_version: %.1f ms CPU per start; bare C++ program %.1f ms; difference %.1f ms, ratio %.1f\n",
    ot * 1000 / n, at * 1000 / n, (ot - at) * 1000 / n, ot / at }'
if [ -n "${BEFORE:-}" ]; then
  awk -v n="$starts" -v bt="$(cut -d' ' -f1 "$work/before" | median)" -v at="$at" 'BEGIN {
    printf "BEFORE app_version: %.1f ms CPU per start; difference to the bare program %.1f ms\n", bt * 1000 / n, (bt - at) * 1000 / n }'
  echo "libraries at start: BEFORE $(ldd "$BEFORE" | wc -l)"
fi

echo "libraries at start: kv-invoke $(ldd "$invoke" | wc -l), bare program $(ldd "$work/bare" | wc -l)"
# The loader's own count (cycles of the time-stamp counter, so wall time).
loader() { LD_DEBUG=statistics "$@" 2>&1 >/dev/null | awk -v w="$1" '/total startup time/ && !n++ { sub(/^[0-9: \t]*/, ""); print w ": " $0 }'; }
loader "$invoke" app_version
loader "$work/bare"
if command -v perf >/dev/null && perf record -q -F 20000 -o "$work/perf.data" "$invoke" app_version >/dev/null 2>&1; then
  echo "where one start goes (perf, by object):"
  perf report -i "$work/perf.data" --no-children --sort dso --stdio 2>/dev/null | grep '%' | head -8
fi
