// ClipperOffset (js-angusj-clipper) on the rings of overlay_bench's
// BM_OffsetRingBy4: moved out by 4 with round joins, arc tolerance the
// sagitta of our round join's step, coordinates scaled by 1000 to integers.
// In process, warm: medians in ms.
//   node clipper_offset.mjs NPM_DIR   (NPM_DIR holds node_modules/js-angusj-clipper)
import { createRequire } from 'module';
const require = createRequire(process.argv[2] + '/');
const clipperLib = require('js-angusj-clipper');
const clipper = await clipperLib.loadNativeClipperLibInstanceAsync(clipperLib.NativeClipperLibRequestedFormat.WasmWithAsmJsFallback);
const S = 1000;
function wavy(n, jag) {
  const out = [];
  for (let i = 0; i < n; ++i) {
    const a = 2 * Math.PI * i / n;
    let r = 1000 + 60 * Math.sin(a * 5) + 25 * Math.sin(a * 23 + 1) + 8 * Math.sin(a * 71 + 2);
    if (jag && i % 2 == 0) r += 0.05;
    out.push({ x: Math.round(r * Math.cos(a) * S), y: Math.round(r * Math.sin(a) * S) });
  }
  return out;
}
const delta = 4, step = Math.sqrt(0.2);
const arcTolerance = delta * (1 - Math.cos(step / 2)) * S;
for (const jag of [false, true]) for (const n of [5000, 20000]) {
  const path = wavy(n, jag);
  const run = () => clipper.offsetToPaths({ delta: delta * S, arcTolerance, offsetInputs: [{ data: path, joinType: clipperLib.JoinType.Round, endType: clipperLib.EndType.ClosedPolygon }] });
  for (let k = 0; k < 5; ++k) run();
  const times = [];
  let pts = 0;
  for (let k = 0; k < 40; ++k) { const t0 = process.hrtime.bigint(); const r = run(); times.push(Number(process.hrtime.bigint() - t0) / 1e6); pts = r.reduce((s, p) => s + p.length, 0); }
  times.sort((a, b) => a - b);
  console.log(`BM_OffsetRingBy4/${n}/${jag ? 1 : 0} ClipperOffset ${times[times.length >> 1].toFixed(3)} ms (${pts} points out)`);
}
