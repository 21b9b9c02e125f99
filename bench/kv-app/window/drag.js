// Probe body for window_frames.sh on the 2,000-object mixed project: from
// where artboard.js found the artboard on the canvas, says on the console
// where the script's real pointer should rubber-band 500 objects and where
// to press, then times the frames while the pointer drags, and the page's
// script per painted frame (frame_script.js runs first). It answers after
// the 60th move, the button still held, so the window's snapshot is a frame
// of the drag; a ring marks where the pointer is.
// Page coordinates: the script adds where the window sits on the screen.
const screen = ([u, v]) => [Math.round(box.left + (x0 * k) + u * scale), Math.round(box.top + (y0 * k) + v * scale)];
const times = [];
const moves = [];
let last = null;
let first = null;
window.addEventListener('pointermove', (e) => {
  first ??= { client: [e.clientX, e.clientY], screen: [e.screenX, e.screenY], buttons: e.buttons };
  if (!(e.buttons & 1)) return;
  moves.push(e.timeStamp);
  last = [e.clientX, e.clientY];
}, { capture: true });
let frames = true;
const tick = (t) => { times.push(t); if (frames) ownFrame(tick); };
ownFrame(tick);
console.log(`KV-BENCH drag ${JSON.stringify({ band: [...screen(given.band[0]), ...screen(given.band[1])],
  press: screen(given.press), step: Math.max(1, Math.round(scale * 2)) })}`);
if (!await until(() => moves.length >= 60, 60000)) return JSON.stringify({ moves: moves.length, first });
frames = false;
stopCounting();
// The frame that paints the 60th move is part of the drag.
await new Promise((r) => ownFrame(() => ownFrame(r)));
const script = scriptPerFrame(moves[0]);
const during = times.filter((t) => t >= moves[0]);
const gaps = during.slice(1).map((t, i) => t - during[i]).sort((a, b) => a - b);
const lag = moves.map((m) => (during.find((t) => t >= m) ?? NaN) - m).filter((d) => !Number.isNaN(d)).sort((a, b) => a - b);
const at = (list, q) => (list.length ? Math.round(list[Math.min(list.length - 1, Math.floor(q * list.length))] * 10) / 10 : null);
const ring = document.createElement('div');
ring.style.cssText = `position:fixed;left:${last[0] - 9}px;top:${last[1] - 9}px;width:14px;height:14px;`
  + 'border:2px solid #00c000;border-radius:50%;pointer-events:none;z-index:99999';
document.body.append(ring);
await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
return JSON.stringify({ scale, moves: moves.length, ...script, frameGapP50: at(gaps, 0.5),
  frameGapP95: at(gaps, 0.95), moveToFrameP50: at(lag, 0.5), moveToFrameP95: at(lag, 0.95), pointer: last,
  selected: document.querySelector('.pm-inspector-name')?.textContent ?? null });
