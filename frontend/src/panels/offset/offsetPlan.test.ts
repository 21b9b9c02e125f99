// The Offset path panel's previews and sentences on the real engine under node.
import { beforeAll, describe, expect, it } from 'vitest';
import { bindModule } from '../../engine/binding';
import type { Editor, Engine } from '../../engine/editor';
import { engineModuleDir, loadModule } from '../../engine/testModule';
import { buildOffsetPreview, defaultOffsetFields } from './offsetPlan';

let engine: Engine;

describe.skipIf(!engineModuleDir)('offset previews', () => {
  beforeAll(async () => {
    engine = bindModule(await loadModule(engineModuleDir as string));
  });

  const withEditor = (run: (ed: Editor) => void) => {
    const ed = engine.createEditor(2000, 2000);
    try { run(ed); } finally { ed.free(); }
  };

  it.each([
    { distance: 2, want: { note: 'Growing outward.', nodes: 4 } },
    { distance: -2, want: { note: 'Shrinking inward.', nodes: 4 } },
    { distance: 0, want: { error: 'Enter a non-zero distance.' } },
    { distance: Number.NaN, want: { error: 'Enter a non-zero distance.' } },
    { distance: -10, want: { error: 'That inward offset collapses the shape. Try a smaller one.' } },
  ])('a 10 mm square offset by $distance mm', ({ distance, want }) => withEditor((ed) => {
    const square = ed.addRect(0, 0, 10 * 96 / 25.4, 10 * 96 / 25.4);
    const r = buildOffsetPreview(ed, square, { ...defaultOffsetFields('mm'), distance }, 'mm');
    if ('error' in want) expect(r).toEqual(want);
    else expect('id' in r && { note: r.note, nodes: ed.nodeCount(r.id) }).toEqual(want);
  }));

  it('says a growing offset that gives nothing produced nothing', () => withEditor((ed) => {
    expect(buildOffsetPreview(ed, 999, defaultOffsetFields('in'), 'in')).toEqual({ error: 'That offset produced nothing.' });
  }));
});
