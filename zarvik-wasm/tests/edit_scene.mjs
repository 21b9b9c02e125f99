// A scene built through the engine's edit methods, written as SVG from its
// render items (for looking at; not a test):
//   node edit_scene.mjs <module folder> <out.svg>   then rsvg-convert it.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';

const [dir, out] = process.argv.slice(2);
globalThis.__dirname = dir;
globalThis.require = createRequire(import.meta.url);
const { default: createZarvik } = await import(pathToFileURL(join(dir, 'zarvik_wasm.js')).href);
const mod = await createZarvik({ wasmBinary: readFileSync(join(dir, 'zarvik_wasm_bg.wasm')) });

const ed = new mod.Editor(600, 420);
const rect = ed.addRect(30, 30, 120, 90);
ed.setFill(rect, '#4f86c6');
ed.setObjectShadow(rect, JSON.stringify({ kind: 'drop', dx: 8, dy: 8, color: '#33333380' }));
const round = ed.addRoundedRect(180, 30, 120, 90, 18);
ed.setObjectHatch(round, JSON.stringify({ pattern: 'cross', spacing: 8, angleDeg: 45, color: '#aa3355', width: 1 }));
ed.clearFill(round);
const star = ed.addStar(400, 80, 5, 55, 24);
ed.setFill(star, '#f2c14e');
ed.setShadowKind(star, 'cast');
ed.addArrow(460, 200, -0.4, 110, 14, 36, 40, 30);
const line = ed.addLine(30, 200, 300, 170);
ed.setStroke(line, '#222222', 4);
ed.setStrokeProfileStop(line, 0, 0, 1);
ed.setStrokeProfileStop(line, 0, 0.5, 14);
ed.setStrokeProfileStop(line, 0, 1, 1);
ed.markerStroke(new Float64Array([40, 260, 90, 300, 140, 270, 200, 320, 260, 280]), 12, '#2a9d8f', 40);
const dot = ed.addEllipse(420, 260, 10, 10);
ed.setFill(dot, '#e76f51');
ed.arrayCircle(new Float64Array([dot]), 8, 120);
const blob = ed.addEllipse(120, 370, 60, 30);
ed.setFill(blob, '#8d99ae');
ed.eraseStroke(new Float64Array([60, 370, 180, 370]), 10, 0);
ed.commit();

const items = JSON.parse(new TextDecoder().decode(ed.renderItems()).replaceAll(']\n[', ','));
const css = (c) => c ?? 'none';
let body = '';
for (const it of items) {
  const [a, b, c, d, e, f] = it.transform;
  body += `<g transform="matrix(${a} ${b} ${c} ${d} ${e} ${f})" opacity="${it.opacity}">`;
  for (const p of it.shadow ?? []) body += `<path d="${p.d}" fill="${p.fill}"/>`;
  body += `<path d="${it.fill_d ?? it.d}" fill="${css(it.fill)}" fill-rule="nonzero"/>`;
  if (it.hatch) body += `<path d="${it.hatch.d}" fill="none" stroke="${it.hatch.color}" stroke-width="${it.hatch.width}"/>`;
  if (it.stroke_band) body += `<path d="${it.stroke_band}" fill="${it.stroke.color}"/>`;
  else if (it.stroke) body += `<path d="${it.stroke_d ?? it.d}" fill="none" stroke="${it.stroke.color}" stroke-width="${it.stroke.width}"/>`;
  body += '</g>\n';
}
writeFileSync(out, `<svg xmlns="http://www.w3.org/2000/svg" width="600" height="420" viewBox="0 0 600 420">` +
  `<rect width="600" height="420" fill="#ffffff"/>\n${body}</svg>\n`);
ed.delete();
