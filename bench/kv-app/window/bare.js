// Probe body for window_frames.sh, the floor of its drag: the same window,
// project and real pointer as drag.js, but once the page has laid out its
// canvas a bare canvas takes its place (the page hidden under it) and
// draws the same render items (input.items) with Path2D and nothing else:
// at the press of the drag the artboard and the items over the 500 dragged
// ones become two bitmaps, and each pointer move asks for a frame that lays
// them on with the dragged items between. frame_script.js times the script
// per painted frame as it does the page's; artboard.js finds where the
// page shows the artboard.
const dpr = width / box.width;
const c = document.createElement('canvas');
c.width = width;
c.height = height;
c.style.cssText = `position:fixed;left:${box.left}px;top:${box.top}px;width:${box.width}px;height:${box.height}px;`
  + 'z-index:99998;background:#1c1d20';
document.body.append(c);
document.getElementById('root')?.style.setProperty('visibility', 'hidden');
const ctx = c.getContext('2d');
const paths = new Map();
const path = (d) => { let p = paths.get(d); if (!p) { p = new Path2D(d); paths.set(d, p); } return p; };
const doc = [scale * dpr, 0, 0, scale * dpr, x0, y0];
const mul = (a, b) => [a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1], a[0] * b[2] + a[2] * b[3],
  a[1] * b[2] + a[3] * b[3], a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5]];
const paint = (g, it, m) => {
  const t = mul(m, it.transform);
  g.setTransform(t[0], t[1], t[2], t[3], t[4], t[5]);
  g.globalAlpha = it.opacity;
  for (const s of it.shadow ?? []) { g.fillStyle = s.fill; g.fill(path(s.d)); }
  if (it.fill) { g.fillStyle = it.fill; g.fill(path(it.fill_d ?? it.d)); }
  if (it.hatch) { g.strokeStyle = it.hatch.color; g.lineWidth = it.hatch.width; g.stroke(path(it.hatch.d)); }
  if (it.stroke_band) { g.fillStyle = it.stroke?.color ?? '#000'; g.fill(path(it.stroke_band)); } else if (it.stroke) {
    g.strokeStyle = it.stroke.color; g.lineWidth = it.stroke.width; g.lineCap = it.stroke.cap;
    g.lineJoin = it.stroke.join; g.setLineDash(it.stroke.dash ?? []); g.stroke(path(it.stroke_d ?? it.d)); g.setLineDash([]);
  }
};
const items = given.items;
const board = (g) => {
  g.setTransform(doc[0], 0, 0, doc[3], doc[4], doc[5]);
  g.globalAlpha = 1;
  g.fillStyle = '#fff';
  g.fillRect(0, 0, given.width, given.width);
};
const layer = (from, to, withBoard) => {
  const l = document.createElement('canvas');
  l.width = width;
  l.height = height;
  const g = l.getContext('2d');
  if (withBoard) board(g);
  for (let i = from; i < to; i++) paint(g, items[i], doc);
  return l;
};
const blit = (l) => { ctx.setTransform(1, 0, 0, 1, 0, 0); ctx.globalAlpha = 1; ctx.drawImage(l, 0, 0); };
const n = given.selected;
ctx.setTransform(1, 0, 0, 1, 0, 0);
ctx.clearRect(0, 0, width, height);
board(ctx);
for (const it of items) paint(ctx, it, doc);
// The first gesture is the rubber band that selects the 500 on the page; the second drags them.
let gestures = 0, press = null, at = null, asked = false, under = null, over = null;
const frame = () => {
  asked = false;
  const dx = (at[0] - press[0]) / scale, dy = (at[1] - press[1]) / scale;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, width, height);
  blit(under);
  const m = mul(doc, [1, 0, 0, 1, dx, dy]);
  for (let i = 0; i < n; i++) paint(ctx, items[i], m);
  blit(over);
};
c.addEventListener('pointerdown', (e) => {
  gestures += 1;
  if (gestures !== 2) return;
  c.setPointerCapture(e.pointerId);
  press = [e.clientX, e.clientY];
  under = layer(0, 0, true);
  over = layer(n, items.length, false);
});
c.addEventListener('pointermove', (e) => {
  if (gestures !== 2 || !(e.buttons & 1) || !press) return;
  at = [e.clientX, e.clientY];
  if (!asked) { asked = true; requestAnimationFrame(frame); }
});
const screen = ([u, v]) => [Math.round(box.left + (x0 * k) + u * scale), Math.round(box.top + (y0 * k) + v * scale)];
const moves = [];
window.addEventListener('pointermove', (e) => { if (gestures === 2 && e.buttons & 1) moves.push(e.timeStamp); }, { capture: true });
console.log(`KV-BENCH drag ${JSON.stringify({ band: [...screen(given.band[0]), ...screen(given.band[1])],
  press: screen(given.press), step: Math.max(1, Math.round(scale * 2)) })}`);
if (!await until(() => moves.length >= 60, 60000)) return JSON.stringify({ moves: moves.length, gestures });
stopCounting();
await new Promise((r) => ownFrame(() => ownFrame(r)));
return JSON.stringify({ scale, moves: moves.length, ...scriptPerFrame(moves[0]) });
