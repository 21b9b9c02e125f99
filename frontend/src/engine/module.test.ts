// The facade over the real engine module (built by emscripten), run from
// ctest with KV_ENGINE_MODULE_DIR naming the folder that holds it; skipped
// by the plain unit run, which has no module.
import { beforeAll, describe, expect, it } from 'vitest';
import { bindModule, type RawModule } from './binding';
import type { Editor, Engine } from './editor';
import { EDITOR_METHODS, SLICER_METHODS } from './methods';
import { engineModuleDir, loadModule } from './testModule';

const dir = engineModuleDir;

let raw: RawModule;
let engine: Engine;

function thrownBy(call: () => unknown): unknown {
  try {
    call();
  } catch (e) {
    return e;
  }
  throw new Error('the call did not throw');
}

function withEditor(run: (ed: Editor) => void, width = 100, height = 100): void {
  const ed = engine.createEditor(width, height);
  try {
    run(ed);
  } finally {
    ed.free();
  }
}

const BOX_PROJECT = JSON.stringify({
  korvantile: 2, active: 0,
  sheets: [{ name: 'A', doc: { width: 50, height: 50, next_id: 3, layers: [{
    id: 1, name: 'L', is_group: false, objects: [{
      id: 2, name: 'box', transform: [1, 0, 0, 1, 5, 5],
      geometry: { type: 'primitive', kind: 'rect', width: 10, height: 10 },
      style: { fill: { color: { r: 255, g: 0, b: 0, a: 255 } } } }] }] } }],
});

describe.skipIf(!dir)('the engine module behind the facade', () => {
  beforeAll(async () => {
    raw = await loadModule(dir as string);
    engine = bindModule(raw);
  });

  it('offers every method of the table on its classes', () => {
    const editorProto = (raw.Editor as unknown as { prototype: object }).prototype as Record<string, unknown>;
    const missing = Object.keys(EDITOR_METHODS).filter((name) => typeof editorProto[name] !== 'function');
    expect(missing).toEqual([]);
    const slicerProto = (raw.ModelSlicer as unknown as { prototype: object }).prototype as Record<string, unknown>;
    expect(Object.keys(SLICER_METHODS).filter((name) => typeof slicerProto[name] !== 'function')).toEqual([]);
    expect(engine.standIn).toBe(false);
    expect(engine.coreVersion()).toBe('1.2.9');
    expect(engine.exportPresets().map((p) => [p.id, p.ext])).toEqual([
      ['cricut-design-space', 'svg'], ['silhouette-studio-svg', 'svg'],
      ['silhouette-studio-dxf', 'dxf'], ['brother-canvasworkspace', 'svg'],
    ]);
  });

  it('starts one white artboard named "Artboard 1"', () => withEditor((ed) => {
    expect(ed.sheetNames()).toEqual(['Artboard 1']);
    expect([ed.width, ed.height]).toEqual([1152, 1152]);
    expect(ed.background()).toBe('#ffffff');
  }, 1152, 1152));

  it('gives lists as Float64Arrays and "none" as undefined', () => withEditor((ed) => {
    expect(ed.objectsInRect(0, 0, 10, 10, true)).toBeInstanceOf(Float64Array);
    expect(ed.objectBounds(999)).toBeUndefined();
    expect(ed.duplicateSheet(7)).toBeUndefined();
    expect(ed.hitTest(1, 1, 1)).toBeUndefined();
    expect(ed.objectRenderItem(1)).toBeUndefined();
    expect(ed.textMeta(1)).toBeUndefined();
    expect(ed.objectOrigin(1)).toBeUndefined();
    expect(Array.from(ed.cameraPivot())).toEqual([50, 50]);
    ed.setBackground(undefined);
    expect(ed.background()).toBeUndefined();
    ed.setBackground('#00ff0080');
    expect(ed.background()).toBe('#00ff0080');
  }));

  it('answers queries on a loaded project', () => withEditor((ed) => {
    ed.loadJson(BOX_PROJECT);
    const ids = ed.objectsInRect(0, 0, 50, 50, true);
    expect(Array.from(ids)).toEqual([2]);
    expect(Array.from(ed.objectBounds(2) ?? [])).toEqual([5, 5, 15, 15]);
    expect(ed.hitTest(10, 10, 1)).toBe(2);
    expect(ed.objectSummaries()).toEqual([{ id: 2, name: 'box', visible: true, locked: false }]);
    expect(ed.documentColors()).toEqual([{ color: '#ff0000', fill: 1, stroke: 0 }]);
    expect(ed.renderItems()[0].fill).toBe('rgba(255, 0, 0, 1)');
    expect(ed.objectRenderItem(2)?.id).toBe(2);
    expect(Array.from(ed.objectTransform(2) ?? [])).toEqual([1, 0, 0, 1, 5, 5]);
    // A list given as a plain array is copied across too.
    expect(Array.from(ed.selectionBounds([2]) ?? [])).toEqual([5, 5, 15, 15]);
  }));

  it('lists layers and objects with any names as the Objects panel reads them', () => withEditor((ed) => {
    const names = ['plain', 'with "quotes" and \\ slash', 'tab\there', 'Ebene ü — 層', '', '\u0001'];
    ed.loadJson(JSON.stringify({ korvantile: 2, active: 0, sheets: [{ name: 'A', doc: { width: 50, height: 50,
      next_id: 100, layers: names.map((name, i) => ({ id: 1 + 2 * i, name, is_group: i === 1, visible: i !== 2,
        objects: [{ id: 2 + 2 * i, name: `${name}!`, locked: i === 3, visible: i !== 4, transform: [1, 0, 0, 1, 0, 0], style: {},
          geometry: { type: 'primitive', kind: 'rect', width: 1, height: 1 } }] })) } }] }));
    expect(ed.layerTree()).toEqual(names.map((name, i) => ({ id: 1 + 2 * i, name, visible: i !== 2, locked: false,
      isGroup: i === 1, objects: [{ id: 2 + 2 * i, name: `${name}!`, visible: i !== 4, locked: i === 3 }] })));
  }));

  it('gives text settings and origins as records without unset fields', () => withEditor((ed) => {
    ed.loadJson(JSON.stringify({
      korvantile: 2, active: 0,
      sheets: [{ name: 'A', doc: { width: 50, height: 50, next_id: 3, layers: [{ id: 1, name: 'L', objects: [{
        id: 2, name: 'hi', transform: [1, 0, 0, 1, 0, 0], geometry: { type: 'path', subpaths: [] }, style: {},
        text: { content: 'Hi', family: 'Sans', size: 24 }, origin: { kind: 'text' } }] }] } }],
    }));
    const meta = ed.textMeta(2);
    expect(meta).toMatchObject({ content: 'Hi', family: 'Sans', size: 24, weight: 400, layout: { type: 'straight' } });
    expect(meta).not.toHaveProperty('leading');
    expect(ed.objectOrigin(2)).toEqual({ kind: 'text' });
  }));

  it('throws a failed load as its message string and keeps the project', () => withEditor((ed) => {
    const before = ed.toJson();
    const thrown = thrownBy(() => ed.loadJson('x'));
    expect(typeof thrown).toBe('string');
    expect(thrown).toMatch(/line 1 column 1/);
    expect(ed.toJson()).toBe(before);
    // The failure is thrown once: the next call is clean.
    expect(ed.sheetCount()).toBe(1);
  }));

  it('throws a record it cannot read as an Error naming the field', () => withEditor((ed) => {
    const before = ed.view();
    const thrown = thrownBy(() => ed.setView({ showGrid: 'no' } as never));
    expect(thrown).toBeInstanceOf(Error);
    expect((thrown as Error).message).toBe('showGrid: invalid type: string "no", expected a boolean');
    expect(ed.view()).toEqual(before);
    expect(thrownBy(() => ed.setSettings({ regMarks: { offset: '5' } } as never))).toBeInstanceOf(Error);
    expect(thrownBy(() => ed.setView('x' as never))).toBeInstanceOf(Error);
  }));

  it('keeps view and document settings as camelCase records', () => withEditor((ed) => {
    expect(ed.view()).toEqual({
      showGrid: false, snapToGrid: false, snapToGuides: false, snapToCenters: true, show3d: false,
      camTilt: 0, camTurn: 0, camPivot: null, gridStyle: 'lines', gridFactor: 1, guides: [],
    });
    const view = { ...ed.view()!, showGrid: true, camPivot: [3, 4] as [number, number],
      guides: [{ kind: 'h' as const, pos: 12 }, { kind: 'line' as const, a: [0, 0] as [number, number], b: [1, 1] as [number, number] }] };
    ed.setView(view);
    expect(ed.view()).toEqual(view);
    expect(Array.from(ed.cameraPivot())).toEqual([3, 4]);
    const settings = { ...ed.settings()!, unit: 'mm' as const, showMargins: false };
    settings.regMarks = { ...settings.regMarks, enabled: true, swap_dims: true };
    ed.setSettings(settings);
    expect(ed.settings()).toEqual(settings);
    // Both travel in the project file and come back from it.
    withEditor((other) => {
      other.loadJson(ed.toJson());
      expect(other.view()).toEqual(view);
      expect(other.settings()).toEqual(settings);
    });
  }));

  it('guards numbers that JSON.stringify turned into null', () => withEditor((ed) => {
    ed.setView({ ...ed.view()!, camTilt: Number.NaN, gridFactor: Infinity, camPivot: [Number.NaN, 1],
      guides: [{ kind: 'v', pos: Number.NaN }, { kind: 'v', pos: 7 }] });
    const view = ed.view()!;
    expect([view.camTilt, view.gridFactor, view.camPivot]).toEqual([0, 1, null]);
    expect(view.guides).toEqual([{ kind: 'v', pos: 7 }]);
    // The project written afterwards still reads back.
    withEditor((other) => expect(() => other.loadJson(ed.toJson())).not.toThrow());
  }));

  it('refuses out-of-range and non-integral indices', () => withEditor((ed) => {
    for (const index of [-1, Number.NaN, 2 ** 32, 7]) {
      expect(ed.setActiveSheet(index)).toBe(false);
      expect(ed.duplicateSheet(index)).toBeUndefined();
      expect(ed.removeSheet(index)).toBe(false);
      expect(ed.renameSheet(index, 'X')).toBe(false);
    }
    expect(ed.sheetNames()).toEqual(['Artboard 1']);
    expect(ed.duplicateSheet(0)).toBe(1);
    expect(ed.sheetNames()).toEqual(['Artboard 1', 'Artboard 2']);
  }));

  it('undoes 199 of 201 distinct commits', () => withEditor((ed) => {
    for (let i = 1; i <= 201; i++) {
      ed.setSize(100 + i, 100);
      ed.commit();
    }
    let undos = 0;
    while (ed.undo()) undos++;
    expect(undos).toBe(199);
    expect(ed.width).toBe(102);
  }));

  it('answers which of a selection exist and are not locked, in their order', () => withEditor((ed) => {
    const [a, b, c, d] = [0, 1, 2, 3].map((i) => ed.addRect(i * 20, 0, 10, 10));
    ed.setObjectLocked(b, true);
    const group = ed.groupObjects([c, d])!;
    ed.setLayerLocked(group, true);
    ed.removeObject(a);
    expect(Array.from(ed.usableIds([d, 999, b, a, c]))).toEqual([]);
    const e = ed.addRect(100, 0, 10, 10);
    ed.setLayerLocked(group, false);
    expect(Array.from(ed.usableIds([e, d, b, c]))).toEqual([e, d, c]);
  }));

  it('gives the summaries of the objects asked for that exist, in their order, as the whole list writes them', () => withEditor((ed) => {
    const [a, b, c] = [0, 1, 2].map((i) => ed.addRect(i * 20, 0, 10, 10));
    ed.setObjectName(b, 'Pen "2"');
    ed.setVisible(c, false);
    ed.setObjectLocked(a, true);
    ed.removeObject(a);
    const all = new Map(ed.objectSummaries().map((o) => [o.id, o]));
    expect(ed.objectSummariesOf([c, 999, a, b])).toEqual([all.get(c), all.get(b)]);
    expect(ed.objectSummariesOf([b])).toEqual([{ id: b, name: 'Pen "2"', visible: true, locked: false }]);
    expect(ed.objectSummariesOf([])).toEqual([]);
  }));

  it('pads short calls and answers ids it does not know with nothing', () => withEditor((ed) => {
    expect(() => ed.loadSvg('<svg/>', 96, false)).not.toThrow();
    expect(ed.addRect(0, 0, 10, 10)).toBe(1);
    expect(ed.toPdf([])).toBeInstanceOf(Uint8Array);
    expect(ed.nodes(999)).toEqual([]);
    expect(ed.groupObjects([1, 2])).toBeUndefined();
    expect(ed.pathStartSubpath(999, 0, 0)).toBeUndefined();
    expect(ed.joinPaths([], 1)).toBeUndefined();
    expect(ed.breakApart(1)).toBeInstanceOf(Float64Array);
  }));

  it('nests, refuses a box net with its sentence and runs a weed-line session', () => withEditor((ed) => {
    const id = ed.addRect(300, 300, 40, 20);
    expect(ed.nestObjects([], 0, false, false)).toEqual({ moved: [id], left: [] });
    expect(ed.objectTransform(id)![4]).toBeLessThan(1);
    expect(() => ed.packagingPreview({ kind: 'tray', length: 0, width: 10, height: 10 }))
      .toThrow('The length must be greater than zero.');
    expect(ed.addPackaging({ kind: 'envelope', length: 100, height: 80 }, 0, 0).map((p) => p.name)).toEqual(['Envelope']);
    const [box] = Array.from(ed.addWeedBox([id], 10, 0, false));
    // A second session replaces the first: the wider clearance shortens the pieces.
    const wide = Array.from(ed.beginWeedLines([id], box, 4)!);
    const middleWide = (wide[1] + wide[3]) / 2;
    const widePieces = Array.from(ed.weedLineSegments(true, middleWide));
    const rect = Array.from(ed.beginWeedLines([id], box, 0)!);
    expect(Array.from(ed.weedLineSegments(true, middleWide))[2] - widePieces[2]).toBeCloseTo(4, 3);
    expect(rect[2] - rect[0]).toBeCloseTo(60, 6);
    const middle = (rect[1] + rect[3]) / 2;
    expect(ed.weedLineSegments(true, middle).length).toBe(8);
    expect(ed.addWeedLines([1, middle, 0, rect[0] - 5], box).length).toBe(2);
    expect(ed.weedLineSegments(true, middle).length).toBe(0);
    expect(ed.beginWeedLines([], 9999, 0)).toBeUndefined();
  }));

  it('edits through the facade: ids, placements and refused input', () => withEditor((ed) => {
    expect([ed.addRect(0, 0, 50, 50), ed.addRect(100, 0, 10, 10)]).toEqual([1, 3]);
    const clip = ed.copyObjects([1]);
    const first = Array.from(ed.pasteObjects(clip, 10, 10));
    const second = Array.from(ed.pasteObjects(clip, 20, 20));
    expect(first).toEqual([5]);
    expect(second).toEqual([7]);
    const grid = Array.from(ed.arrayGrid([1], 1, 3, 10, 10));
    expect(grid.map((id) => ed.objectTransform(id)![4])).toEqual([60, 120]);

    const before = ed.toJson();
    expect(() => ed.addText(0, 0, { size: 'big' }, 'M0 0 L1 1')).toThrow(Error);
    expect(ed.toJson()).toBe(before);
    const thrown = thrownBy(() => ed.setPathD(1, 'M 0 0 L'));
    expect(typeof thrown).toBe('string');
    expect(ed.nodeCount(1)).toBe(4);
    expect(() => ed.setObjectShadow(1, { kind: 5 })).toThrow(Error);
    ed.setObjectTransform(1, Number.NaN, 0, 0, 1, 0, 0);
    expect(() => ed.loadJson(ed.toJson())).not.toThrow();
    expect(ed.pathStartSubpath(999, 0, 0)).toBeUndefined();

    ed.setPathD(3, 'M0 0 L10 0 L10 10 L0 10 Z M3 3 L3 7 L7 7 L7 3 Z');
    expect(Array.from(ed.breakApart(3))).toEqual([]);
    ed.setPathD(3, 'M0 0 L2 0 L2 2 L0 2 Z M0 4 L2 4 L2 12 L0 12 Z');
    expect(ed.breakApart(3).length).toBe(2);

    ed.commit();
    expect(ed.setShadowKind(1, 'drop')).toBe(true);
    expect(ed.objectShadow(1)).toMatchObject({ kind: 'drop', dx: 6, dy: 6 });
    expect(ed.shadowHandle(1).length).toBe(2);
    ed.commit();
    expect(ed.undo()).toBe(true);
    expect(ed.objectShadow(1)).toBeUndefined();
    ed.translateObject(999, 1, 1);
    ed.commit();
    expect(ed.canRedo()).toBe(true);
  }, 500, 500));

  it('offsets, warps and simplifies one outline', () => withEditor((ed) => {
    const box = ed.addRect(10, 10, 10, 10);
    const before = Array.from(ed.objectBounds(box)!);
    const grown = ed.offsetPath(box, 2, 'miter', false);
    expect(grown).toBeDefined();
    expect(ed.nodeCount(grown!)).toBe(4);
    const [x0, y0, x1, y1] = Array.from(ed.objectBounds(grown!)!);
    [x0, y0].forEach((v) => expect(v).toBeCloseTo(8, 0));
    [x1, y1].forEach((v) => expect(v).toBeCloseTo(22, 0));
    expect(Array.from(ed.objectBounds(box)!)).toEqual(before);
    expect(ed.offsetPath(box, -6, 'round', false)).toBeUndefined();

    const guide = ed.addLine(0, 50, 100, 50);
    expect(ed.warpToPath(box, guide, 1, true, 'center', false, false)).toBe(true);
    expect(ed.nodeCount(box)).toBeGreaterThan(4);
    expect(ed.simplifyPath(box, 0.5, false)).toBe(true);
    // The four corners, and the ring's last point, which the simplifier keeps as an end.
    expect(ed.nodeCount(box)).toBeLessThanOrEqual(5);
    expect(ed.simplifyPath(box, 0, false)).toBe(false);
  }, 500, 500));

  it('combines, welds and bridges through the facade', () => withEditor((ed) => {
    const a = ed.addEllipse(100, 100, 40, 40);
    const b = ed.addEllipse(140, 100, 40, 40);
    ed.setFill(a, '#ff0000');
    const made = ed.booleanOp(a, b, 'union')!;
    expect(ed.objectSummaries().map((o) => o.name)).toEqual(['Boolean']);
    expect(Array.from(ed.objectTransform(made)!)).toEqual([1, 0, 0, 1, 0, 0]);
    expect(ed.nodeCount(made)).toBeLessThan(20);

    // Two overlapping rings: one outline, both counters stay holes.
    const rings = ed.createPath();
    ed.setPathD(rings, 'M200 200H260V260H200Z M220 220V240H240V220Z M250 200H310V260H250Z M270 220V240H290V220Z');
    ed.setFill(rings, '#000000');
    expect(ed.weldSelf(rings)).toBe(true);
    expect(ed.hitTest(230, 230, 0)).toBeUndefined();
    expect(ed.hitTest(255, 205, 0)).toBe(rings);

    const letterB = ed.createPath();
    ed.setPathD(letterB, 'M300 300H360V400H300Z M310 310V345H350V310Z M310 355V390H350V355Z');
    expect(ed.autoBridge([letterB], 4, 'both')).toEqual({ changed: [letterB], bridges: 3, skipped: [] });
  }, 500, 500));

  it('throws invert refusals and unknown materials as text, unreadable options as errors', () => withEditor((ed) => {
    const box = ed.addRect(10, 10, 10, 10);
    expect(thrownBy(() => ed.invertSelection([box], false, 'border', 0, true)))
      .toBe('The artwork fills its own bounds, so its inverse is empty. Set a border width to give it room.');
    expect(thrownBy(() => ed.cutCheck([], 'felt', 0))).toBe('unknown material: felt');
    expect(thrownBy(() => ed.layerByColor([], { gap: 'wide' }))).toBeInstanceOf(Error);
    expect(thrownBy(() => ed.cutFix([], 'vinyl', 0, ['sharpen'] as never))).toBeInstanceOf(Error);
    expect(ed.cutCheck([], 'vinyl', 0)).toMatchObject({ checked: 1, issues: [] });
  }, 500, 500));

  it('keeps instances apart and refuses a released one', () => {
    const a = engine.createEditor(100, 100);
    const b = engine.createEditor(200, 200);
    a.setSize(300, 300);
    a.setView({ ...a.view()!, showGrid: true });
    a.addSheet(10, 10);
    expect([b.width, b.view()?.showGrid, b.sheetCount()]).toEqual([200, false, 1]);
    a.free();
    expect(() => a.commit()).toThrow();
    expect(() => a.width).toThrow();
    expect(b.width).toBe(200);
    b.free();

    const slicer = engine.createModelSlicer();
    expect(slicer.render({})).toEqual({ contours: [], silhouette: [] });
    slicer.free();
    expect(() => slicer.load(new Uint8Array(0), 'stl')).toThrow();
  });
});

describe.skipIf(!dir)('a large project read a slice at a time', () => {
  beforeAll(async () => {
    raw ??= await loadModule(dir!);
    engine ??= bindModule(raw);
  });

  // Two artboards, the live one with 6,000 objects in 3,000 layers: about 2 MB of text.
  function largeProject(): string {
    const layers = Array.from({ length: 3000 }, (_, i) => ({ id: 1 + 3 * i, name: `L${i} \u{1F3A8}`, objects: [0, 1].map((k) => ({
      id: 2 + 3 * i + k, name: `o${i}.${k}`, transform: [1, 0, 0, 1, i % 300, k * 7],
      geometry: { type: 'primitive', kind: 'rect', width: 3 + k, height: 2 },
      style: { fill: { color: { r: i % 256, g: 0, b: 0, a: 255 } } } })) }));
    return JSON.stringify({ korvantile: 2, active: 1, sheets: [
      JSON.parse(BOX_PROJECT).sheets[0],
      { name: 'Big', doc: { width: 400, height: 400, next_id: 9001, layers } },
    ] });
  }

  it('opens as the whole load does, yielding between slices, and a fault ends it with the whole load\'s sentence', async () => {
    const { loadProjectText } = await import('./sliceLoad');
    const bytes = new TextEncoder().encode(largeProject());
    const whole = engine.createEditor(100, 100);
    whole.loadJsonBytes(bytes);
    const sliced = engine.createEditor(100, 100);
    let turns = 0;
    let liveBeforeEnd = false;
    await loadProjectText(sliced, bytes, {
      onYield: () => {
        turns++;
        liveBeforeEnd ||= sliced.sheetCount() !== 1;
      },
      // Each task gets one engine call: the page's turns then count the slices.
      now: (() => { let t = 0; return () => (t += 100); })(),
    });
    expect(turns).toBeGreaterThan(10);
    expect(liveBeforeEnd).toBe(false);
    expect(new TextDecoder().decode(sliced.toJsonCompact())).toBe(new TextDecoder().decode(whole.toJsonCompact()));
    expect(sliced.layerTree().length).toBe(3000);

    // The text as a file is read: a string, turned into bytes over tasks of
    // its own before the engine reads any of it.
    const fromText = engine.createEditor(100, 100);
    const begin = fromText.beginLoadBytes.bind(fromText);
    let turnsAtBegin = -1;
    fromText.beginLoadBytes = (given) => { turnsAtBegin = turns; begin(given); };
    turns = 0;
    await loadProjectText(fromText, largeProject(), {
      onYield: () => { turns++; },
      now: (() => { let t = 0; return () => (t += 100); })(),
    });
    expect(turnsAtBegin).toBeGreaterThan(2);
    expect(new TextDecoder().decode(fromText.toJsonCompact())).toBe(new TextDecoder().decode(whole.toJsonCompact()));
    fromText.free();

    // A fault late in the text: the whole load's sentence, and the document as it was.
    const broken = new TextEncoder().encode(largeProject().replace('"o2999.1"', '2999'));
    const wholeFault = thrownBy(() => whole.loadJsonBytes(broken));
    expect(typeof wholeFault).toBe('string');
    const target = engine.createEditor(100, 100);
    const before = new TextDecoder().decode(target.toJsonCompact());
    await expect(loadProjectText(target, broken)).rejects.toBe(wholeFault);
    expect(new TextDecoder().decode(target.toJsonCompact())).toBe(before);

    // Cancelled half way: nothing changes.
    const { isImportCancelled } = await import('./importClient');
    const stop = new AbortController();
    const failure = await loadProjectText(target, bytes, {
      signal: stop.signal, onYield: () => stop.abort(), now: (() => { let t = 0; return () => (t += 100); })(),
    }).catch((e: unknown) => e);
    expect(isImportCancelled(failure)).toBe(true);
    expect(new TextDecoder().decode(target.toJsonCompact())).toBe(before);
    for (const ed of [whole, sliced, target]) ed.free();
  });

  it('hands its first render items in parts over several tasks, the list the canvas reads equal to a whole one', async () => {
    const { itemsById, ItemSource, readItemsInParts } = await import('../canvas/itemSource');
    const { isImportCancelled } = await import('./importClient');
    const bytes = new TextEncoder().encode(largeProject());
    const whole = engine.createEditor(100, 100);
    whole.loadJsonBytes(bytes);
    const parted = engine.createEditor(100, 100);
    parted.loadJsonBytes(bytes);
    const wholeAsks = new Set<string>();
    for (const [ed, tag] of [[parted, 'parted'], [whole, 'whole']] as const) {
      const own = ed.renderItemsDelta.bind(ed);
      ed.renderItemsDelta = () => { wholeAsks.add(tag); return own(); };
    }
    let turns = 0;
    let mid: number | undefined;
    await readItemsInParts(parted, {
      most: 500,
      onYield: () => { turns++; },
      // One part per task, so the turns count the parts.
      now: (() => { let t = 0; return () => (t += 100); })(),
    });
    expect(turns).toBe(11);
    expect(wholeAsks.has('parted')).toBe(false);
    const items = new ItemSource().of(parted);
    expect(wholeAsks.has('parted')).toBe(false);
    expect(JSON.stringify(items)).toBe(JSON.stringify(whole.renderItems()));
    expect(itemsById(parted).size).toBe(6000);
    // Later edits are narrowed to the changed object as after a whole first list.
    parted.translateObject(2 + 3 * 10, 5, 0);
    const moved = new ItemSource();
    expect(JSON.stringify(moved.of(parted))).toBe(JSON.stringify(parted.renderItems()));

    // A view that reads the items half way through is answered whole, and the parts end there.
    const again = engine.createEditor(100, 100);
    again.loadJsonBytes(bytes);
    await readItemsInParts(again, {
      most: 500,
      onYield: () => { mid ??= itemsById(again).size; },
      now: (() => { let t = 0; return () => (t += 100); })(),
    });
    expect(mid).toBe(6000);
    expect(JSON.stringify(new ItemSource().of(again))).toBe(JSON.stringify(whole.renderItems()));

    // Cancelled half way: it rejects as a cancelled import.
    const stop = new AbortController();
    const cancelled = engine.createEditor(100, 100);
    cancelled.loadJsonBytes(bytes);
    const failure = await readItemsInParts(cancelled, {
      most: 500, signal: stop.signal, onYield: () => stop.abort(), now: (() => { let t = 0; return () => (t += 100); })(),
    }).catch((e: unknown) => e);
    expect(isImportCancelled(failure)).toBe(true);
    for (const ed of [whole, parted, again, cancelled]) ed.free();
  });
});

describe.skipIf(!dir)('the model slicer behind the facade', () => {
  beforeAll(async () => {
    raw ??= await loadModule(dir!);
    engine ??= bindModule(raw);
  });

  it('reads a mesh, throws reader sentences as text and bad records as errors, and the editor places the drawing', () => {
    const slicer = engine.createModelSlicer();
    const obj = new TextEncoder().encode('v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n');
    expect(slicer.load(obj, 'obj')).toMatchObject({ triangles: 4, vertices: 4, watertight: true });
    const drawing = slicer.render({ lines: 5, azimuth: 20 }) as { contours: unknown[]; silhouette: unknown[] };
    expect(drawing.contours.length).toBeGreaterThan(0);
    expect(drawing.silhouette.length).toBeGreaterThan(0);
    expect(thrownBy(() => slicer.load(new TextEncoder().encode('v 1 2\n'), 'obj'))).toBe('A vertex line in the OBJ is malformed.');
    expect(thrownBy(() => slicer.render({ lines: 'many' }))).toBeInstanceOf(Error);
    slicer.free();
    withEditor((ed) => {
      const ids = ed.placeModelPaths(drawing.contours, [], 10, 20, { kind: 'imported', format: 'obj' });
      expect(ids.length).toBe(1);
      expect(Array.from(ed.objectTransform(ids[0])!).slice(4)).toEqual([10, 20]);
      expect(thrownBy(() => ed.placeModelPaths([{ closed: true }], [], 0, 0, {}))).toBeInstanceOf(Error);
      // The slicer the editor offers itself draws and places in one call.
      expect(ed.loadModel(obj, 'obj')).toMatchObject({ triangles: 4 });
      expect(ed.placeModelDrawing({ lines: 5 }, 0, 0, { kind: 'imported', format: 'obj' }).length).toBe(2);
      ed.clearModel();
      expect(ed.placeModelDrawing({}, 0, 0, { kind: 'imported', format: 'obj' }).length).toBe(0);
    });
  });
});
