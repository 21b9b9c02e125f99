// The Simplify nodes dialog's attempts and count line on the real engine under node.
import { beforeAll, describe, expect, it } from 'vitest';
import { bindModule } from '../../engine/binding';
import type { Editor, Engine } from '../../engine/editor';
import { engineModuleDir, loadModule } from '../../engine/testModule';
import { defaultSimplifyFields, nodeCountLine, nodeTotal, simplifyAttempt } from './simplifyPlan';

let engine: Engine;

describe('the node count line', () => {
  it.each([
    { before: 12, after: 5, want: '12 → 5 nodes (58% fewer)' },
    { before: 4, after: 4, want: '4 → 4 nodes' },
    { before: 0, after: 0, want: '0 → 0 nodes' },
  ])('$before to $after', ({ before, after, want }) => expect(nodeCountLine(before, after)).toBe(want));
});

describe.skipIf(!engineModuleDir)('simplify attempts', () => {
  beforeAll(async () => {
    engine = bindModule(await loadModule(engineModuleDir as string));
  });

  const withEditor = (run: (ed: Editor) => void) => {
    const ed = engine.createEditor(2000, 2000);
    try { run(ed); } finally { ed.free(); }
  };

  it('starts from the originals each time and restores them at tolerance 0', () => withEditor((ed) => {
    const a = ed.addRect(0, 0, 100, 100);
    const b = ed.addRect(200, 0, 100, 100);
    ed.setPathD(a, 'M0 0 L50 0.5 L100 0 L100 100 L0 100 Z');
    ed.setPathD(b, 'M0 0 L50 0 L100 0 L100 100 L50 100 L0 100 Z');
    ed.commit();
    const ids = [a, b];
    const before = nodeTotal(ed, ids);
    ed.beginPreview();
    const coarse = simplifyAttempt(ed, ids, { ...defaultSimplifyFields('mm'), tolerance: 1 }, 'mm');
    expect(coarse).toBe(8);
    const fine = simplifyAttempt(ed, ids, { ...defaultSimplifyFields('mm'), tolerance: 0.05 }, 'mm');
    expect(fine).toBe(9);
    expect(simplifyAttempt(ed, ids, { ...defaultSimplifyFields('mm'), tolerance: 0 }, 'mm')).toBe(before);
    ed.endPreview(false);
    expect(nodeTotal(ed, ids)).toBe(before);
  }));
});
