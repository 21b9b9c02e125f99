// The Array panel's checks and previews on the real engine under node.
import { beforeAll, describe, expect, it } from 'vitest';
import { bindModule } from '../../engine/binding';
import type { Editor, Engine } from '../../engine/editor';
import { engineModuleDir, loadModule } from '../../engine/testModule';
import { PX_PER_MM } from '../../store/units';
import { arrayNotes, buildPreview, capture, defaultFields, removePreview } from './arrayPlan';

let engine: Engine;

describe.skipIf(!engineModuleDir)('array previews', () => {
  beforeAll(async () => {
    engine = bindModule(await loadModule(engineModuleDir as string));
  });

  const withEditor = (run: (ed: Editor) => void) => {
    const ed = engine.createEditor(4000, 4000);
    try { run(ed); } finally { ed.free(); }
  };

  it('builds a 3 x 4 grid and refuses 40 x 30', () => withEditor((ed) => {
    const cap = capture(ed, [ed.addRect(0, 0, 10, 10)]);
    const ok = buildPreview(ed, 'xy', cap, { ...defaultFields('in'), rows: 3, cols: 4 }, 'in');
    expect('preview' in ok && ok.preview.copies.length).toBe(11);
    expect(buildPreview(ed, 'xy', cap, { ...defaultFields('in'), rows: 40, cols: 30 }, 'in'))
      .toEqual({ error: 'That is more than 1000 copies.' });
  }));

  it.each([
    { gap: -20, want: { error: 'A spacing of -20 mm would stack the copies on top of each other. Use more than that.' }, notes: [] },
    { gap: -19, want: 'ok', notes: ['Overlapping by 19 mm.'] },
  ])('a row of 20 mm objects with gap $gap mm', ({ gap, want, notes }) => withEditor((ed) => {
    const cap = capture(ed, [ed.addRect(0, 0, 20 * PX_PER_MM, 10)]);
    const f = { ...defaultFields('mm'), count: 3, gapX: gap };
    const r = buildPreview(ed, 'x', cap, f, 'mm');
    if (want === 'ok') expect('preview' in r).toBe(true);
    else expect(r).toEqual(want);
    if ('preview' in r) expect(arrayNotes('x', f, 'mm', r.preview.copies.length, 1)).toEqual(notes);
  }));

  it('ignores the column type\'s unused gap and refuses a blank one', () => withEditor((ed) => {
    const cap = capture(ed, [ed.addRect(0, 0, 10, 10)]);
    expect('preview' in buildPreview(ed, 'y', cap, { ...defaultFields('in'), count: 2, gapX: Number.NaN }, 'in')).toBe(true);
    expect(buildPreview(ed, 'y', cap, { ...defaultFields('in'), count: 2, gapY: Number.NaN }, 'in'))
      .toEqual({ error: 'Enter a spacing.' });
  }));

  it('notes a path that fits fewer than asked, and Cancel restores the captured transforms', () => withEditor((ed) => {
    const box = ed.addRect(500, 500, 40, 40);
    const path = ed.addLine(0, 0, 190, 0);
    const cap = capture(ed, [box]);
    const before = JSON.stringify(ed.layerTree());
    const f = { ...defaultFields('in'), count: 10, gapX: 0.1, pathId: path };
    const r = buildPreview(ed, 'path', cap, f, 'in');
    expect('preview' in r).toBe(true);
    if (!('preview' in r)) return;
    const fits = Math.floor(r.preview.copies.length / 1) + 1;
    expect(fits).toBeLessThan(10);
    expect(arrayNotes('path', f, 'in', r.preview.copies.length, 1))
      .toEqual([`The path fits ${fits} of 10. Close it, lengthen it, or reduce the gap for the rest.`]);
    removePreview(ed, cap, r.preview);
    expect(Array.from(ed.objectTransform(box)!)).toEqual([1, 0, 0, 1, 500, 500]);
    expect(JSON.stringify(ed.layerTree())).toBe(before);
    expect(buildPreview(ed, 'path', capture(ed, [path]), { ...f }, 'in'))
      .toEqual({ error: 'Pick a path that is not part of the selection.' });
  }));

  it('makes Create one undo step', () => withEditor((ed) => {
    const id = ed.addRect(0, 0, 10, 10);
    ed.commit();
    const cap = capture(ed, [id]);
    const first = buildPreview(ed, 'circle', cap, { ...defaultFields('in'), count: 4 }, 'in');
    if ('preview' in first) removePreview(ed, cap, first.preview);
    const r = buildPreview(ed, 'circle', cap, { ...defaultFields('in'), count: 6 }, 'in');
    expect('preview' in r && r.preview.copies.length).toBe(5);
    ed.commit();
    expect(ed.undo()).toBe(true);
    expect(ed.objectSummaries().length).toBe(1);
  }));
});
