// The colour benchmark's flat illustration (same formula as trace_bench's)
// traced by a general colour tracer: time per trace, paths and nodes, the
// anchor that our colour figures are read against. Reports, never fails.
// With a path argument the SVG is written there too (trace_bench renders it
// for the mean colour difference).
import { writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const ImageTracer = require('imagetracerjs');

function illustration(w, h) {
  const data = new Uint8ClampedArray(w * h * 4).fill(255);
  const colours = [[230, 60, 40], [30, 90, 200], [250, 200, 20], [40, 160, 70], [20, 20, 20]];
  for (let y = 0; y < h; ++y)
    for (let x = 0; x < w; ++x) {
      const u = x / w, v = y / h;
      let k = -1;
      for (let i = 0; i < 5; ++i) {
        const cx = 0.15 + 0.17 * i, cy = 0.5 + 0.25 * Math.sin(i * 1.7);
        if ((u - cx) * (u - cx) + (v - cy) * (v - cy) < 0.012 + 0.004 * i) k = i;
      }
      if (k >= 0) data.set(colours[k], (y * w + x) * 4);
    }
  return { width: w, height: h, data };
}

const img = illustration(1000, 750);
const options = { numberofcolors: 8 };
let svg = '';
const runs = 5;
ImageTracer.imagedataToSVG(img, options);  // warm-up
const t0 = process.hrtime.bigint();
for (let i = 0; i < runs; ++i) svg = ImageTracer.imagedataToSVG(img, options);
const ms = Number(process.hrtime.bigint() - t0) / 1e6 / runs;
const paths = (svg.match(/<path /g) || []).length;
// Nodes: one per segment end of the path data (M, L and Q commands).
const nodes = (svg.match(/[MLQ] /g) || []).length;
console.log(JSON.stringify({ tracer: 'imagetracerjs', size: '1000x750', ms: Math.round(ms), paths, nodes }));
if (process.argv[2]) writeFileSync(process.argv[2], svg);
