#!/bin/bash
# The real window under Xvfb, as a person meets it:
#   launch to Start screen: from starting the program to the frame that shows
#     the Start screen, each run with fresh settings folders, beside a bare
#     WebKitGTK window's first frame (kv-bare-window) in the same run;
#   idle: the processor time of the program and its web processes over 10 s
#     with the Start screen closed and nothing happening (ps ticks);
#   drag: frames while the real pointer (xdotool) drags 500 of the 2,000
#     mixed objects, and the page's script per painted frame beside its
#     floor: the same window, project and pointer with a bare canvas in the
#     page's place drawing the same render items (window/bare.js); the
#     window's snapshot of the drag goes to OUT/drag.png (the floor's to
#     OUT/bare.png).
# usage: [PARTS="start idle drag"] [COLD=1] bench/kv-app/window_frames.sh BUILD_DIR [MIXED_2000.kv] [RUNS] [OUT]
# (the project: the render benchmarks' mixed objects, written by the wasm
# tree's render_items_node_timing with a path:
#   node --no-experimental-fetch build/wasm/zarvik-editor/render_items_node_timing.js /tmp/mixed.kv
# the floor's render items come from the same tree's engine module,
# BUILD_DIR/wasm/zarvik-wasm). The machine should be otherwise idle: a
# frame's script time is wall time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
project=$(realpath "${2:-/tmp/mixed.kv}")
runs=${3:-5}
out=$(realpath -m "${4:-$build/bench-window}")
bin=$build/app/korvantile
mkdir -p "$out"
work=$(mktemp -d)
# median, shared with the side-by-side scripts.
source "$here/../common/sidebyside.sh"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xpid=$!
# The runs' logs stay beside the figures.
trap 'for l in "$work"/*/log; do cp "$l" "$out/$(basename "$(dirname "$l")").log"; done 2>/dev/null
      kill $xpid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"

# The GL shader cache of every run (start below), unless COLD=1.
[ -n "${COLD:-}" ] || export MESA_SHADER_CACHE_DIR=$work/shaders

# run NAME SCRIPT [ARGS...]: the program in folders of its own, the probe on; echoes the run folder.
start_run() {
  local dir=$work/$1 script=$2
  shift 2
  mkdir -p "$dir/cfg" "$dir/data" "$dir/cache"
  env XDG_CONFIG_HOME="$dir/cfg" XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/cache" NO_AT_BRIDGE=1 \
    KV_CONSOLE_STDOUT=1 KV_PAGE_PROBE="$dir" KV_PAGE_PROBE_SCRIPT="$here/window/$script" \
    "$bin" "$@" >"$dir/log" 2>&1 &
  echo $! >"$dir/pid"
}
wait_line() { # FILE PATTERN SECONDS
  for _ in $(seq $(($3 * 10))); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
tree_ticks() { # the user+system ticks of a process and all below it
  local all=$1 more=$1
  while [ -n "$more" ]; do
    more=$(for p in $more; do pgrep -P "$p" || true; done | tr '\n' ' ')
    all="$all $more"
  done
  for p in $all; do awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || true; done | awk '{s += $1} END {print s + 0}'
}
wanted() { [[ " ${PARTS:-start idle drag} " == *" $1 "* ]]; }

if wanted start; then
# The floor in the same run: a bare WebKitGTK window of the same size loading
# one small page, to the frame after its load; the two alternate run by run.
bare=$build/bench/kv-bare-window
[ -x "$bare" ] || ninja -C "$build" kv-bare-window >/dev/null
echo "launch to Start screen ($runs runs, fresh folders each, each beside a bare WebKitGTK window's first frame):"
# Fresh settings folders each run, but the system's compiled GL shaders kept
# as on any launch after the first (software GL compiles each of them anew
# otherwise: seconds, for the first frames of any page that draws more than
# a bare one). One launch of each warms them, untimed; COLD=1 starts every
# run without them, as the first launch after installing.
if [ -z "${COLD:-}" ]; then
  start_run warm start.js
  wait "$(cat "$work/warm/pid")" || true
  XDG_CONFIG_HOME="$work/warm/cfg" XDG_DATA_HOME="$work/warm/data" XDG_CACHE_HOME="$work/warm/cache" NO_AT_BRIDGE=1 \
    "$bare" >/dev/null 2>&1 || true
fi
for i in $(seq "$runs"); do
  mkdir -p "$work/bare$i"/{cfg,data,cache}
  t0=$(date +%s%3N)
  XDG_CONFIG_HOME="$work/bare$i/cfg" XDG_DATA_HOME="$work/bare$i/data" XDG_CACHE_HOME="$work/bare$i/cache" NO_AT_BRIDGE=1 \
    "$bare" >"$work/bare$i/log" 2>&1 || true
  bare_ms=$(sed -n 's/^KV-BARE \([0-9]*\)$/\1/p' "$work/bare$i/log" | awk -v t0="$t0" '{print $1 - t0}')
  [ -n "$bare_ms" ] || { echo "the bare window gave no frame"; cat "$work/bare$i/log"; exit 1; }
  t0=$(date +%s%3N)
  start_run "start$i" start.js
  wait "$(cat "$work/start$i/pid")" || true
  python3 - "$work/start$i/probe.json" "$t0" "$bare_ms" <<'PY'
import json, sys
p = json.load(open(sys.argv[1])); t0 = int(sys.argv[2]); bare = int(sys.argv[3])
marks = "".join(f", {k} +{v:4.0f}" for k, v in p.get("marks", {}).items())
print(f"  {p['origin'] + p['start'] - t0:7.0f} ms  bare {bare:5d} ms  (page begins {p['origin'] - t0:5.0f} ms, "
      f"loaded +{p['load'] or 0:4.0f}{marks}, Start +{p['start']:5.0f})")
PY
done | tee "$out/start.txt"
ours=$(awk '/ ms  bare/ {print $1}' "$out/start.txt" | median)
floor=$(awk '/ ms  bare/ {print $4}' "$out/start.txt" | median)
awk -v o="$ours" -v f="$floor" 'BEGIN {printf "  median %d ms, bare window %d ms, ratio %.2f (goal: at most 1.3)\n", o, f, o / f}' |
  tee -a "$out/start.txt"

fi

if wanted idle; then
echo "idle, 10 s:"
start_run idle idle.js
wait_line "$work/idle/log" "KV-BENCH idle" 90 || { echo "the idle page never settled"; cat "$work/idle/log"; exit 1; }
pid=$(cat "$work/idle/pid")
a=$(tree_ticks "$pid"); sleep 10; b=$(tree_ticks "$pid")
hz=$(getconf CLK_TCK)
awk -v t=$((b - a)) -v hz="$hz" 'BEGIN {printf "  %d ticks = %.1f %% of one core\n", t, 100 * t / (10 * hz)}' | tee "$out/idle.txt"
wait "$pid" || true
cat "$work/idle/probe.json" | tee -a "$out/idle.txt"

fi

if wanted drag; then
echo "drag 500 of 2,000 (page, then the bare canvas drawing the same items):"
mkdir -p "$work/drag" "$work/bare"
python3 - "$project" >"$work/drag/input.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))["sheets"][0]["doc"]
objs = [o for l in doc["layers"] for o in l["objects"]]
rows = sorted({o["transform"][5] for o in objs})
# Ten rows of 50: the band ends above the eleventh.
top10 = [o for o in objs if o["transform"][5] < rows[10]]
# The press: a rectangle of the sixth row nearest the band's middle, well away from the selection's handles
# (a press beside the box's left edge would take its middle handle and scale the selection).
mid = (min(o["transform"][4] for o in top10) + max(o["transform"][4] for o in top10)) / 2
rect = min((o for o in top10 if o["transform"][5] == rows[5] and o["geometry"].get("kind") == "rect"),
           key=lambda o: abs(o["transform"][4] - mid))
g, t = rect["geometry"], rect["transform"]
print(json.dumps({"width": doc["width"], "band": [[-6, -6], [max(o["transform"][4] for o in top10) + 40, rows[10] - 2]],
                  "press": [t[4] + g["width"] / 2, t[5] + g["height"] / 2], "selected": len(top10)}))
PY
cp "$work/drag/input.json" "$work/bare/input.json"
node --no-experimental-fetch "$here/window/items.mjs" "$build/wasm/zarvik-wasm" "$project" "$work/bare/input.json" >/dev/null
# drag_run NAME SCRIPT: the program on the project, the pointer's band and drag; echoes the probe's answer.
drag_run() {
  local name=$1 script=$2
  start_run "$name" "$script" "$project"
  wait_line "$work/$name/log" "KV-BENCH drag" 150 || { echo "the project never opened"; cat "$work/$name/log"; exit 1; }
  # The window's place on the screen (no window manager: it sits where GTK centred it).
  eval "$(xdotool search --onlyvisible --classname korvantile getwindowgeometry --shell | grep -E '^(X|Y)=' | tail -2)"
  read -r bx0 by0 bx1 by1 px py step < <(sed -n 's/.*KV-BENCH drag //p' "$work/$name/log" | head -1 |
    python3 -c 'import json,sys; d=json.load(sys.stdin); x, y = int(sys.argv[1]), int(sys.argv[2]); b = d["band"]; p = d["press"]
print(b[0] + x, b[1] + y, b[2] + x, b[3] + y, p[0] + x, p[1] + y, d["step"])' "$X" "$Y")
  xdotool mousemove "$bx0" "$by0" mousedown 1 mousemove $(((bx0 + bx1) / 2)) $(((by0 + by1) / 2)) \
    mousemove "$bx1" "$by1" sleep 0.3 mouseup 1 sleep 1.0
  xdotool mousemove "$px" "$py" mousedown 1 sleep 0.2
  # Until the probe has its 60 moves: a slow page sees fewer, coalesced, moves than xdotool makes.
  for i in $(seq 400); do
    xdotool mousemove $((px + i * step)) $((py + i * step / 2)) sleep 0.016
    [ -s "$work/$name/probe.json" ] && break
  done
  local pid
  pid=$(cat "$work/$name/pid")
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  xdotool mouseup 1 || true
  cat "$work/$name/probe.json"
}
page=$(drag_run drag "frame_script.js:$here/window/artboard.js:$here/window/drag.js")
cp "$work/drag/window.png" "$out/drag.png" 2>/dev/null || true
bare=$(drag_run bare "frame_script.js:$here/window/artboard.js:$here/window/bare.js")
cp "$work/bare/window.png" "$out/bare.png" 2>/dev/null || true
{
  echo "  page:  $page  (asked to select $(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["selected"])' "$work/drag/input.json"))"
  echo "  floor: $bare"
  python3 - "$page" "$bare" <<'PY'
import json, sys
p, f = json.loads(sys.argv[1]), json.loads(sys.argv[2])
for k in ("scriptPerFrameP50", "scriptPerFrameP95", "scriptPerFrameMean"):
    a, b = p.get(k), f.get(k)
    ratio = f"{a / b:.1f}x" if a is not None and b else "-"
    print(f"  page script per painted frame, {k[14:]}: {a} ms; bare window {b} ms; ratio {ratio}")
PY
} | tee "$out/drag.txt"
echo "  snapshots: $out/drag.png, $out/bare.png"
fi
