// The centres and loose ends the canvas keeps per document, mended per
// changed object, on the real engine under node (KV_ENGINE_MODULE_DIR names
// the built module): after every kind of change they are what a fresh read
// gives, and an edit of one object asks the engine about that object alone.
import { beforeAll, describe, expect, it } from 'vitest';
import { bindModule } from '../engine/binding';
import type { Editor, Engine } from '../engine/editor';
import { engineModuleDir, loadModule } from '../engine/testModule';
import { documentFacts } from './frame';

let engine: Engine;

/** The facts as a fresh read of the whole document gives them. */
function fresh(ed: Editor) {
  const centers = Array.from(ed.objectCenters());
  const outside: number[] = [];
  for (let k = 0; k + 4 < centers.length; k += 5) {
    const [id, cx, cy, w, h] = centers.slice(k, k + 5);
    if (cx - w / 2 < 0 || cy - h / 2 < 0 || cx + w / 2 > ed.width || cy + h / 2 > ed.height) outside.push(id);
  }
  return { centers, ends: Array.from(ed.openEndpoints(400)), outside: outside.sort((a, b) => a - b) };
}

function kept(ed: Editor) {
  const f = documentFacts(ed);
  return { centers: Array.from(f.centers), ends: Array.from(f.ends), outside: [...f.outside].sort((a, b) => a - b) };
}

/** Counts the calls of the named engine methods. */
function counting(ed: Editor, names: string[]): Record<string, number> {
  const calls: Record<string, number> = {};
  const methods = ed as unknown as Record<string, (...a: unknown[]) => unknown>;
  for (const name of names) {
    calls[name] = 0;
    const inner = methods[name];
    methods[name] = (...a: unknown[]) => {
      calls[name] += 1;
      return inner(...a);
    };
  }
  return calls;
}

describe.skipIf(!engineModuleDir)('the canvas\'s document facts', () => {
  beforeAll(async () => {
    engine = bindModule(await loadModule(engineModuleDir as string));
  });

  it('after every kind of change are what a fresh read gives', () => {
    const ed = engine.createEditor(300, 200);
    const rect = ed.addRect(10, 10, 40, 20);
    const line = ed.addLine(60, 60, 120, 90);
    const wide = ed.addEllipse(280, 100, 60, 30);
    const other = ed.addLine(5, 150, 50, 180);
    ed.commit();
    expect(kept(ed)).toEqual(fresh(ed));
    const steps: [string, () => void][] = [
      ['a fill', () => ed.setFill(rect, '#ff0000')],
      ['a move across the edge', () => ed.translateObject(rect, -30, 0)],
      ['a move back', () => ed.translateObject(rect, 40, 5)],
      ['a loose end moved', () => ed.translateObject(line, 3, -4)],
      ['a stroke width', () => ed.setStrokeWidth(other, 4)],
      ['a hidden line (its ends go)', () => ed.setVisible(line, false)],
      ['the line shown again', () => ed.setVisible(line, true)],
      ['a transform', () => ed.setObjectTransform(wide, 1, 0, 0, 1, 0, 0)],
      ['the artboard resized', () => ed.setSize(100, 100)],
      ['an object removed', () => ed.removeObject(other)],
      ['an object added', () => { ed.addRect(90, 90, 30, 30); }],
      ['an undo', () => { ed.undo(); }],
      ['an unknown id', () => ed.setFill(98765, '#00ff00')],
    ];
    for (const [what, step] of steps) {
      step();
      ed.commit();
      expect(kept(ed), what).toEqual(fresh(ed));
      // Read twice, the same answer.
      expect(kept(ed), what).toEqual(fresh(ed));
    }
    ed.free();
  });

  it('after an edit of one object of many ask the engine about that object alone', () => {
    const ed = engine.createEditor(1000, 1000);
    const ids: number[] = [];
    for (let i = 0; i < 400; i++) ids.push(ed.addRect((i % 20) * 40, Math.floor(i / 20) * 40, 30, 30));
    ids.push(ed.addLine(0, 990, 50, 1010));
    ed.commit();
    const before = documentFacts(ed);
    const calls = counting(ed, ['objectCenters', 'openEndpoints', 'objectFacts']);
    ed.setFill(ids[7], '#123456');
    ed.translateObject(ids[400], 0, -20);
    ed.commit();
    const after = documentFacts(ed);
    expect(calls).toEqual({ objectCenters: 0, openEndpoints: 0, objectFacts: 1 });
    expect(kept(ed)).toEqual(fresh(ed));
    // The line came inside the artboard; the kept lists of the step before are not touched.
    expect(before.outside.has(ids[400])).toBe(true);
    expect(after.outside.has(ids[400])).toBe(false);
    expect(after.centers).not.toBe(before.centers);
    // An edit of the whole document reads everything again.
    const read = calls.objectCenters;
    ed.removeObject(ids[3]);
    ed.commit();
    documentFacts(ed);
    expect(calls.objectCenters).toBe(read + 1);
    expect(kept(ed)).toEqual(fresh(ed));
    ed.free();
  });
});
