// The raw engine module under node: loading, value crossing and errors.
// Run with the folder holding zarvik_wasm.js as the first argument.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';

const dir = process.argv[2];
// The 3.1.6 ES module still reaches for the CommonJS globals under node.
globalThis.__dirname = dir;
globalThis.require = createRequire(import.meta.url);
const { default: createZarvik } = await import(pathToFileURL(join(dir, 'zarvik_wasm.js')).href);
const mod = await createZarvik({ wasmBinary: readFileSync(join(dir, 'zarvik_wasm_bg.wasm')) });

// Bulk answers are UTF-8 views into the heap, read at once as the facade
// does; a large array comes as several arrays with "\n" between them.
const utf8 = new TextDecoder('utf-8');
const text = (view) => utf8.decode(view);
const parsed = (view) => JSON.parse(text(view).replaceAll(']\n[', ','));

const NONE_ID = 9007199254740991;
const NONE_SMALL = 16777215;

test('a new editor has one white artboard', () => {
  const ed = new mod.Editor(1152, 1152);
  assert.deepEqual(JSON.parse(ed.sheetNames()), ['Artboard 1']);
  assert.equal(ed.width, 1152);
  assert.equal(ed.background(), '#ffffff');
  assert.equal(mod.core_version(), '1.2.9');
  ed.delete();
});

test('201 commits give 199 undos', () => {
  const ed = new mod.Editor(100, 100);
  for (let i = 1; i <= 201; i++) {
    ed.setSize(100 + i, 100);
    ed.commit();
  }
  let undos = 0;
  while (ed.undo()) undos++;
  assert.equal(undos, 199);
  ed.delete();
});

test('results cross as typed arrays and none values', () => {
  const ed = new mod.Editor(100, 100);
  assert.ok(ed.objectsInRect(0, 0, 10, 10, true) instanceof Float64Array);
  assert.equal(ed.objectBounds(999), undefined);
  assert.equal(ed.hitTest(1, 1, 1), NONE_ID);
  assert.equal(ed.duplicateSheet(7), NONE_SMALL);
  assert.deepEqual(Array.from(ed.cameraPivot()), [50, 50]);
  ed.setBackground(undefined);
  assert.equal(ed.background(), undefined);
  ed.delete();
});

test('a failed call leaves its failure for takeError instead of throwing', () => {
  const ed = new mod.Editor(100, 100);
  const before = text(ed.toJson());
  assert.equal(ed.takeError(), undefined);
  ed.loadJson('x');
  const message = ed.takeError();
  assert.equal(typeof message, 'string');
  assert.ok(message.length > 0);
  assert.equal(ed.takeError(), undefined);
  assert.equal(text(ed.toJson()), before);
  ed.setView('{"showGrid":"no"}');
  assert.ok(ed.takeError() instanceof Error);
  ed.delete();
});

test('indices that are negative, NaN or too large are out of range', () => {
  const ed = new mod.Editor(100, 100);
  for (const i of [-1, NaN, 2 ** 32]) {
    assert.equal(ed.setActiveSheet(i), false);
    assert.equal(ed.duplicateSheet(i), NONE_SMALL);
  }
  assert.equal(ed.duplicateSheet(0), 1);
  ed.delete();
});

test('instances share nothing and a released one refuses calls', () => {
  const a = new mod.Editor(100, 100);
  const b = new mod.Editor(200, 200);
  a.setSize(300, 300);
  assert.equal(b.width, 200);
  a.delete();
  assert.throws(() => a.commit());
  assert.equal(b.width, 200);
  b.delete();
});

const box = (id, name) => ({
  id, name, transform: [1, 0, 0, 1, 5, 5],
  geometry: { type: 'primitive', kind: 'rect', width: 10, height: 10 },
  style: { fill: { color: { r: 255, g: 0, b: 0, a: 204 } } },
});
const project = (layers, nextId) => JSON.stringify({
  korvantile: 2, active: 0, sheets: [{ name: 'A', doc: { width: 50, height: 50, next_id: nextId, layers } }],
});
// A project with one red box (id 2) in a group layer (id 1).
const oneBox = (name) => project([{ id: 1, name: 'L', is_group: true, objects: [box(2, name)] }], 3);

test('bulk results cross as UTF-8 views of JSON text', () => {
  const ed = new mod.Editor(100, 100);
  assert.ok(ed.renderItems() instanceof Uint8Array);
  assert.deepEqual(parsed(ed.renderItems()), []);
  assert.deepEqual(parsed(ed.objectSummaries()), []);
  assert.deepEqual(parsed(ed.layerTree()), []);
  ed.loadJson(oneBox('Étiquette ✂ 刃'));
  const [item] = parsed(ed.renderItems());
  assert.equal(item.fill, 'rgba(255, 0, 0, 0.8)');
  assert.equal(ed.hitTest(10, 10, 1), 2);
  assert.equal(ed.groupLayerOf(2), 1);
  assert.deepEqual(Array.from(ed.objectBounds(2)), [5, 5, 15, 15]);
  assert.equal(parsed(ed.layerTree())[0].objects[0].name, 'Étiquette ✂ 刃');
  assert.deepEqual(parsed(ed.nodes(999)), []);
  assert.equal(parsed(ed.objectSummaries())[0].name, 'Étiquette ✂ 刃');
  assert.equal(JSON.parse(text(ed.toJson())).sheets[0].doc.layers[0].objects[0].name, 'Étiquette ✂ 刃');
  assert.equal(ed.objectRenderItem(1), '');
  ed.delete();
});

test('a bulk answer read at once outlives the heap it was in', () => {
  const ed = new mod.Editor(100, 100);
  ed.loadJson(oneBox('box'));
  const view = ed.renderItems();
  const items = text(view);
  // A large document makes the heap grow, which leaves the old view empty.
  const big = new mod.Editor(100, 100);
  big.loadJson(oneBox('x'.repeat(1 << 23)));
  assert.ok(text(big.toJson()).length > 1 << 23);
  assert.equal(view.byteLength, 0);
  assert.equal(JSON.parse(items)[0].id, 2);
  assert.equal(parsed(ed.renderItems())[0].id, 2);
  big.delete();
  ed.delete();
});

test('the compact text crosses in slices that join to it, and a replaced reading is refused', () => {
  const ed = new mod.Editor(100, 100);
  ed.loadJson(oneBox('Étiquette ✂ 刃 ' + 'x'.repeat(5000)));
  const whole = ed.toJsonCompact().slice();
  const reading = ed.openTextSlices();
  const slices = [];
  // Each slice is copied at once, as the facade does, before the next call.
  for (let s = ed.textSlice(reading, 999); s.length; s = ed.textSlice(reading, 999)) {
    assert.ok(s.length <= 999);
    slices.push(s.slice());
  }
  assert.equal(ed.takeError(), undefined);
  assert.ok(slices.length > 4);
  assert.deepEqual(Buffer.concat(slices), Buffer.from(whole));
  // After its end a reading answers empty slices; a newer one replaces it.
  assert.equal(ed.textSlice(reading, 999).length, 0);
  const newer = ed.openTextSlices();
  assert.ok(newer > reading);
  assert.equal(ed.textSlice(reading, 10).length, 0);
  assert.equal(ed.takeError(), 'That reading of the project text was replaced by a newer one.');
  assert.equal(text(ed.textSlice(newer, 10)), text(whole).slice(0, 10));
  ed.delete();
});

test('a large bulk array comes in pieces of whole elements', () => {
  const ed = new mod.Editor(100, 100);
  const count = 3000;
  ed.loadJson(project(Array.from({ length: count }, (_, i) => (
    { id: 2 * i + 1, name: `L${i}`, objects: [box(2 * i + 2, `box ${i} ✂ ]\n[`)] })), 2 * count + 1));
  assert.equal(ed.takeError(), undefined);
  for (const ask of [() => ed.renderItems(), () => ed.objectSummaries(), () => ed.layerTree()]) {
    const pieces = text(ask()).split(']\n[');
    assert.ok(pieces.length > 2);
    const all = JSON.parse(pieces.join(','));
    assert.equal(all.length, count);
    const last = all[count - 1];
    assert.equal(last.objects ? last.objects[0].id : last.id, 2 * count);
  }
  assert.equal(parsed(ed.objectSummaries())[7].name, 'box 7 ✂ ]\n[');
  ed.delete();
});

test('edits cross with their ids, none values and failures', () => {
  const ed = new mod.Editor(500, 500);
  assert.equal(ed.addRect(10, 10, 50, 50), 1);
  assert.equal(ed.addRect(0, 0, 5, 5), 3);
  assert.equal(ed.pathStartSubpath(999, 0, 0), NONE_SMALL);
  assert.equal(ed.groupObjects(new Float64Array([1, 999])), NONE_ID);
  const clip = ed.copyObjects(new Float64Array([1]));
  assert.deepEqual(Array.from(ed.pasteObjects(clip, 10, 10)), [5]);
  assert.deepEqual(Array.from(ed.pasteObjects(clip, 20, 20)), [7]);
  assert.deepEqual(Array.from(ed.pasteObjects('nonsense', 0, 0)), []);
  assert.deepEqual(Array.from(ed.arrayGrid(new Float64Array([1]), 1, 3, 10, 10)).length, 2);
  assert.deepEqual(Array.from(ed.objectTransform(9)), [1, 0, 0, 1, 70, 10]);

  ed.setPathD(1, 'M 0 0 L');
  assert.equal(typeof ed.takeError(), 'string');
  assert.equal(ed.nodeCount(1), 4);
  assert.equal(ed.setObjectShadow(1, '{"kind":5}'), false);
  assert.ok(ed.takeError() instanceof Error);
  assert.equal(ed.addText(0, 0, '{"font":', 'M0 0'), 0);
  assert.ok(ed.takeError() instanceof Error);

  const line = ed.addLine(0, 0, 30, 40);
  assert.deepEqual(Array.from(ed.openEndpoints(400)), [line, 0, 0, line, 30, 40]);
  ed.setObjectTransform(1, NaN, 0, 0, 1, 0, 0);
  ed.loadJson(text(ed.toJson()));
  assert.equal(ed.takeError(), undefined);
  ed.delete();
});

test('every edit followed by commit is one undo step', () => {
  const ed = new mod.Editor(500, 500);
  const id = ed.addStar(100, 100, 5, 40, 20);
  ed.commit();
  const steps = [
    () => ed.translateObject(id, 5, 5),
    () => ed.moveAnchor(id, 0, 0, 1, 1),
    () => ed.setFill(id, '#ff0000'),
    () => ed.setShadowKind(id, 'cast'),
    () => ed.setObjectHatch(id, '{"pattern":"cross","spacing":5}'),
    () => ed.markerStroke(new Float64Array([0, 0, 40, 10]), 6, '#00f', 20),
    () => ed.eraseStroke(new Float64Array([60, 100, 140, 100]), 10, 0),
  ];
  for (const step of steps) {
    const before = text(ed.toJson());
    step();
    ed.commit();
    const after = text(ed.toJson());
    assert.notEqual(after, before);
    assert.ok(ed.undo());
    assert.equal(text(ed.toJson()), before);
    assert.ok(ed.redo());
    assert.equal(text(ed.toJson()), after);
  }
  ed.translateObject(999, 5, 5);
  ed.moveAnchor(id, 7, 0, 1, 1);
  ed.commit();
  assert.ok(ed.undo());
  assert.ok(ed.redo());
  assert.equal(ed.canRedo(), false);
  assert.ok(mod.hatchPreview('{"spacing":5}', 50, 50).startsWith('M'));
  assert.equal(mod.hatchPreview('{"spacing":5}', 0, 50), '');
  ed.delete();
});

test('the writers and readers cross: text as strings, PDF and STL as bytes, refusals through takeError', () => {
  const ed = new mod.Editor(100, 100);
  ed.loadJson(oneBox('box'));
  const svg = ed.toSvg([]);
  assert.match(svg, /^<svg /);
  assert.match(ed.toSvgRegion([], 0, 0, 20), /^<svg /);
  const pdf = ed.toPdf([2]);
  assert.ok(pdf instanceof Uint8Array);
  assert.equal(utf8.decode(pdf.subarray(0, 5)), '%PDF-');
  const eps = ed.toEps([]);
  assert.match(eps, /^%!PS-Adobe-3\.0 EPSF-3\.0\n/);
  assert.match(ed.toDxf([]), /\$ACADVER\n1\nAC1009\n[^]*\nPOLYLINE\n/);
  const stl = ed.toStl([], 24);
  assert.ok(stl instanceof Uint8Array);
  assert.equal(stl.length, 84 + 12 * 50);
  const presets = JSON.parse(mod.exportPresets());
  assert.equal(presets.length, 4);
  for (const p of presets) {
    assert.equal(typeof p.ext, 'string');
    assert.ok(ed.toPreset([], p.id).length > 0, p.id);
  }
  assert.equal(ed.takeError(), undefined);
  assert.equal(ed.toPreset([], 'nope'), '');
  assert.equal(ed.takeError(), 'Unknown export preset "nope".');

  // Each reader opens what the matching writer made, as one artboard.
  const readers = [
    ['loadSvg', () => ed.loadSvg(svg, 96, true, 'box.svg')],
    ['loadPdf', () => ed.loadPdf(pdf, 'box.pdf')],
    ['loadAi', () => ed.loadAi(pdf, 'box.ai')],
    ['loadEps', () => ed.loadEps(new TextEncoder().encode(eps), 'box.eps')],
    ['loadDxf', () => ed.loadDxf(ed.toDxf([]), 'box.dxf')],
  ];
  for (const [name, read] of readers) {
    read();
    assert.equal(ed.takeError(), undefined, name);
    assert.deepEqual(JSON.parse(ed.sheetNames()), ['Artboard 1'], name);
    assert.equal(parsed(ed.objectSummaries()).length, 1, name);
  }
  ed.importSvgFragment('<svg xmlns="http://www.w3.org/2000/svg"><rect width="4" height="4"/></svg>', '{"kind":"imported","format":"svg"}');
  assert.equal(ed.takeError(), undefined);
  assert.equal(parsed(ed.objectSummaries()).length, 2);

  const before = text(ed.toJson());
  const refusals = [
    [() => ed.loadDxf('', 'empty.dxf'), 'Not a readable DXF file.'],
    [() => ed.loadPdf(new Uint8Array(0), 'empty.pdf'), undefined],
    [() => ed.loadEps(new Uint8Array(0), 'empty.eps'), undefined],
  ];
  for (const [read, sentence] of refusals) {
    read();
    const message = ed.takeError();
    assert.equal(typeof message, 'string');
    if (sentence) assert.equal(message, sentence);
    assert.equal(text(ed.toJson()), before);
  }
  ed.delete();
});

// The page's one engine holds every tab: a fragment whose uses copy one long
// path a thousand times stops at the import's budget, keeps what it read,
// leaves the imported-in-part note, and the engine goes on answering.
test('a fragment of uses of a long path stops at the import budget', () => {
  const ed = new mod.Editor(100, 100);
  let d = 'M0 0';
  for (let i = 0; i < 20000; i++) d += ' l1 1';
  let body = `<defs><path id="u0" d="${d}"/>`;
  for (let level = 1; level <= 3; level++) {
    body += `<g id="u${level}">` + `<use href="#u${level - 1}"/>`.repeat(10) + '</g>';
  }
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">${body}</defs><use href="#u3"/></svg>`;
  ed.importSvgFragment(svg, '{"kind":"traced"}');
  assert.equal(ed.takeError(), undefined);
  assert.match(ed.importNote(), /^The file was imported only in part/);
  const objects = parsed(ed.objectSummaries()).length;
  assert.ok(objects > 0 && objects < 1000, `${objects} objects`);
  assert.doesNotThrow(() => JSON.parse(text(ed.toJson())));
  ed.importSvgFragment('<svg xmlns="http://www.w3.org/2000/svg"><rect width="4" height="4"/></svg>', '{"kind":"traced"}');
  assert.equal(ed.importNote(), undefined);
  assert.equal(parsed(ed.objectSummaries()).length, objects + 1);
  ed.delete();
});
