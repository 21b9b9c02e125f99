// mapbox earcut on the rings of export_bench's BM_Earcut (a ring of n points
// round a square hole, zigzag or smooth), in process, warm: medians in ms.
//   node earcut.mjs NPM_DIR     (NPM_DIR holds node_modules/earcut, outside the repository)
import { createRequire } from 'module';
const require = createRequire(process.argv[2] + '/');
const earcut = require('earcut');
function ring(n, zig) {
  const pts = [];
  for (let i = 0; i < n; ++i) {
    const t = 2 * Math.PI * i / n;
    const r = 1000 * (1 + 0.2 * Math.sin(37 * t) * (zig && i % 2 == 0 ? 0.5 : 1));
    pts.push(r * Math.cos(t), r * Math.sin(t));
  }
  pts.push(-100, -100, -100, 100, 100, 100, 100, -100);
  return pts;
}
for (const zig of [1, 0]) for (const n of [256, 1024, 4096, 16384]) {
  const flat = ring(n, zig);
  const times = [];
  const reps = n <= 4096 ? 200 : 20;
  for (let k = 0; k < 5; ++k) earcut(flat, [n]);
  for (let k = 0; k < reps; ++k) { const t0 = process.hrtime.bigint(); earcut(flat, [n]); times.push(Number(process.hrtime.bigint() - t0) / 1e6); }
  times.sort((a, b) => a - b);
  console.log(`BM_Earcut/${n}/${zig} earcut ${times[times.length >> 1].toFixed(3)} ms`);
}
