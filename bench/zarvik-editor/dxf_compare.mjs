#!/usr/bin/env node
// Our DXF reader against an independent one (the dxf-parser package that
// tools/dxf-check installs): per file, the shapes of each entity type, block
// references expanded, and the drawing's extents in drawing units. A report,
// not a test: it prints the files that disagree and a summary.
//
//   node bench/zarvik-editor/dxf_compare.mjs build/bench/corpus_bench DIR...
//
// DIR is searched for .dxf files (any public set of DXF drawings).
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, '../../tools/dxf-check/package.json'));
const DxfParser = require('dxf-parser');

const [bin, ...dirs] = process.argv.slice(2);
if (!bin || dirs.length === 0) {
  console.error('usage: dxf_compare.mjs CORPUS_BENCH DIR...');
  process.exit(2);
}

const files = [];
const walk = (d) => {
  for (const name of readdirSync(d).sort()) {
    const p = join(d, name);
    if (statSync(p).isDirectory()) walk(p);
    else if (name.toLowerCase().endsWith('.dxf')) files.push(p);
  }
};
dirs.forEach(walk);

// Ours, fifty files a run.
const ours = new Map();
for (let i = 0; i < files.length; i += 50) {
  const out = execFileSync(bin, ['dxf', ...files.slice(i, i + 50)], { encoding: 'utf8', maxBuffer: 1 << 28 });
  for (const line of out.split('\n')) if (line) { const r = JSON.parse(line); ours.set(r.file, r); }
}

const MAX_DEPTH = 16;
const TURN = 72;

// The de Boor evaluation of a B-spline at t.
function deBoor(p, u, c, t) {
  let k = p;
  while (k < c.length - 1 && t >= u[k + 1]) k++;
  const d = [];
  for (let j = 0; j <= p; j++) d.push({ ...c[k - p + j] });
  for (let r = 1; r <= p; r++)
    for (let j = p; j >= r; j--) {
      const i = k - p + j, den = u[i + p + 1 - r] - u[i];
      const a = den > 0 ? (t - u[i]) / den : 0;
      d[j] = { x: (1 - a) * d[j - 1].x + a * d[j].x, y: (1 - a) * d[j - 1].y + a * d[j].y };
    }
  return d[p];
}

function theirs(parsed) {
  const counts = {};
  let box = null;
  const grow = (x, y) => {
    if (!Number.isFinite(x) || !Number.isFinite(y)) return;
    box = box ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)] : [x, y, x, y];
  };
  const shape = (type, pts, m) => {
    if (pts.length < 2) return;
    counts[type] = (counts[type] ?? 0) + 1;
    for (const p of pts) grow(m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]);
  };
  const round = (cx, cy, rx, ry, rot, t0, t1, n) => {
    const pts = [];
    for (let i = 0; i <= n; i++) {
      const t = t0 + ((t1 - t0) * i) / n;
      pts.push({ x: cx + rx * Math.cos(t) * Math.cos(rot) - ry * Math.sin(t) * Math.sin(rot),
        y: cy + rx * Math.cos(t) * Math.sin(rot) + ry * Math.sin(t) * Math.cos(rot) });
    }
    return pts;
  };
  const draw = (entities, m, depth) => {
    for (const e of entities ?? []) {
      switch (e.type) {
        case 'LINE': shape('LINE', e.vertices ?? [], m); break;
        case 'LWPOLYLINE': shape('LWPOLYLINE', e.vertices ?? [], m); break;
        case 'POLYLINE': shape('POLYLINE', e.vertices ?? [], m); break;
        case 'CIRCLE': shape('CIRCLE', round(e.center.x, e.center.y, e.radius, e.radius, 0, 0, 2 * Math.PI, TURN), m); break;
        case 'ARC': {
          let a1 = e.endAngle;
          if (e.startAngle > a1) a1 += 2 * Math.PI;
          shape('ARC', round(e.center.x, e.center.y, e.radius, e.radius, 0, e.startAngle, a1, TURN), m);
          break;
        }
        case 'ELLIPSE': {
          const a = Math.hypot(e.majorAxisEndPoint.x, e.majorAxisEndPoint.y);
          if (a === 0) break;
          shape('ELLIPSE', round(e.center.x, e.center.y, a, a * e.axisRatio,
            Math.atan2(e.majorAxisEndPoint.y, e.majorAxisEndPoint.x), e.startAngle ?? 0, e.endAngle ?? 2 * Math.PI, TURN), m);
          break;
        }
        case 'SPLINE': {
          const c = e.controlPoints ?? [], u = e.knotValues ?? [], p = e.degreeOfSplineCurve ?? 3;
          if (c.length > p && u.length === c.length + p + 1) {
            const pts = [];
            for (let i = 0; i <= 400; i++) pts.push(deBoor(p, u, c, u[p] + ((u[c.length] - u[p]) * i) / 400));
            shape('SPLINE', pts, m);
          } else shape('SPLINE', c.length >= 2 ? c : e.fitPoints ?? [], m);
          break;
        }
        case 'INSERT': {
          const b = parsed.blocks?.[e.name];
          if (!b || depth >= MAX_DEPTH) break;
          const bx = b.position?.x ?? 0, by = b.position?.y ?? 0;
          const sx = e.xScale ?? 1, sy = e.yScale ?? 1, r = ((e.rotation ?? 0) * Math.PI) / 180;
          const cs = Math.cos(r), sn = Math.sin(r);
          for (let row = 0; row < (e.rowCount ?? 1); row++)
            for (let col = 0; col < (e.columnCount ?? 1); col++) {
              const ox = col * (e.columnSpacing ?? 0), oy = row * (e.rowSpacing ?? 0);
              const local = [cs * sx, sn * sx, -sn * sy, cs * sy,
                e.position.x + cs * (ox - sx * bx) - sn * (oy - sy * by),
                e.position.y + sn * (ox - sx * bx) + cs * (oy - sy * by)];
              const [a, bb, c, d, ee, f] = m, [la, lb, lc, ld, le, lf] = local;
              draw(b.entities, [a * la + c * lb, bb * la + d * lb, a * lc + c * ld, bb * lc + d * ld,
                a * le + c * lf + ee, bb * le + d * lf + f], depth + 1);
            }
          break;
        }
        default: break;
      }
    }
  };
  draw(parsed.entities, [1, 0, 0, 1, 0, 0], 0);
  return { counts, box };
}

let agree = 0, countsOnly = 0, unread = 0;
const problems = [];
for (const f of files) {
  const mine = ours.get(f);
  let parsed;
  try {
    parsed = new DxfParser().parseSync(readFileSync(f, 'utf8'));
  } catch (err) {
    unread++;
    problems.push(`${f}: the independent reader fails (${String(err.message ?? err).slice(0, 80)})`);
    continue;
  }
  const t = theirs(parsed);
  const types = new Set([...Object.keys(t.counts), ...Object.keys(mine?.counts ?? {})]);
  const diff = [...types].filter((k) => (t.counts[k] ?? 0) !== (mine?.counts?.[k] ?? 0))
    .map((k) => `${k} ours ${mine?.counts?.[k] ?? 0} theirs ${t.counts[k] ?? 0}`);
  let boxOk = !t.box === !mine?.extents;
  if (t.box && mine?.extents) {
    const size = Math.max(t.box[2] - t.box[0], t.box[3] - t.box[1], 1e-9);
    boxOk = t.box.every((v, i) => Math.abs(v - mine.extents[i]) <= 0.005 * size);
  }
  if (diff.length === 0 && boxOk) agree++;
  else {
    if (diff.length === 0) countsOnly++;
    problems.push(`${f}: ${diff.join(', ')}${boxOk ? '' : ` extents ours ${JSON.stringify(mine?.extents)} theirs ${JSON.stringify(t.box)}`}`);
  }
}
for (const p of problems) console.log(p);
console.log(`\n${files.length} files: ${agree} agree in entity counts and extents, ${countsOnly} agree in counts only, ` +
  `${unread} the independent reader cannot read`);
