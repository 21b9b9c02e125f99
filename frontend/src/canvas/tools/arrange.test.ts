// Stacking, mirroring and the command list's enable rules on the real
// engine under node (KV_ENGINE_MODULE_DIR names the built module).
import { beforeAll, describe, expect, it } from 'vitest';
import { bindModule } from '../../engine/binding';
import type { Editor, Engine } from '../../engine/editor';
import { engineModuleDir, loadModule } from '../../engine/testModule';
import { arrange, mirror, restack } from './arrange';
import { buildCommands, type CommandEntry, isSubmenu } from './commandList';

let engine: Engine;

const order = (ed: Editor) => (ed.layerTree() as unknown as { id: number; objects: { id: number }[] }[])
  .flatMap((l) => l.objects.map((o) => o.id));

describe('the stacking rule on a plain list', () => {
  it.each([
    { how: 'up', list: [1, 2, 3, 4], moving: [1, 2], want: [3, 1, 2, 4] },
    { how: 'up', list: [1, 2, 3, 4], moving: [4], want: [1, 2, 3, 4] },
    { how: 'down', list: [1, 2, 3, 4], moving: [3, 4], want: [1, 3, 4, 2] },
    { how: 'top', list: [1, 2, 3, 4], moving: [1, 3], want: [2, 4, 1, 3] },
    { how: 'bottom', list: [1, 2, 3, 4], moving: [2, 4], want: [2, 4, 1, 3] },
  ] as const)('$how of $moving in $list', ({ how, list, moving, want }) => {
    let ids: number[] = [...list];
    restack(how, new Set(moving), () => [...ids], (id, before) => {
      ids = ids.filter((x) => x !== id);
      if (before === 0) ids.push(id);
      else ids.splice(ids.indexOf(before), 0, id);
    });
    expect(ids).toEqual(want);
  });
});

describe.skipIf(!engineModuleDir)('arrange and mirror on the engine', () => {
  beforeAll(async () => {
    engine = bindModule(await loadModule(engineModuleDir as string));
  });

  it('"Move up" on the two bottom objects of four keeps their order', () => {
    const ed = engine.createEditor(500, 500);
    const [a, b, c, d] = [0, 1, 2, 3].map((i) => ed.addRect(i * 20, 0, 10, 10));
    arrange(ed, [a, b], 'up');
    expect(order(ed)).toEqual([c, a, b, d]);
    ed.free();
  });

  it('"To bottom" inside a group stays inside it', () => {
    const ed = engine.createEditor(500, 500);
    const under = ed.addRect(0, 0, 10, 10);
    const [g1, g2, g3] = [1, 2, 3].map((i) => ed.addRect(i * 20, 0, 10, 10));
    const group = ed.groupObjects([g1, g2, g3])!;
    arrange(ed, [g3], 'bottom');
    expect(Array.from(ed.layerObjectIds(group))).toEqual([g3, g1, g2]);
    expect(order(ed)[0]).toBe(under);
    ed.free();
  });

  it('mirrors x 10..50 into a flush copy at 50..90', () => {
    const ed = engine.createEditor(500, 500);
    const id = ed.addRect(10, 10, 40, 20);
    const [copy] = mirror(ed, [id], 'h');
    expect(Array.from(ed.objectBounds(copy)!)).toEqual([50, 10, 90, 30]);
    const [low] = mirror(ed, [id], 'v');
    expect(Array.from(ed.objectBounds(low)!)).toEqual([10, 30, 50, 50]);
    ed.free();
  });

  const flat = (entries: readonly CommandEntry[]): Record<string, boolean> => Object.fromEntries(
    entries.flatMap((e) => (isSubmenu(e) ? Object.entries(flat(e.entries)) : [[e.label, e.enabled]])));

  it('enables each command by its rule', () => {
    const ed = engine.createEditor(500, 500);
    const rect = ed.addRect(0, 0, 10, 10);
    ed.setStroke(rect, '#000000', 1);
    const other = ed.addRect(40, 0, 10, 10);
    ed.clearStroke(other);
    const line = ed.addLine(0, 100, 100, 100);
    const [g1, g2] = [ed.addRect(0, 200, 5, 5), ed.addRect(20, 200, 5, 5)];
    ed.groupObjects([g1, g2]);
    const store = (selectedIds: number[]) => ({
      editor: ed, getState: () => ({ selectedIds, selectedId: selectedIds.at(-1) ?? null }), guides: [],
    }) as never;
    const rows: { name: string; subject: number; selected: number[]; want: Record<string, boolean> }[] = [
      { name: 'one stroked rect', subject: rect, selected: [rect], want: { 'To top': true, 'Group selection': false,
        Ungroup: false, 'Expand stroke to paths': true, 'Break apart': false, 'Convert to paths': false,
        'Crop image to shape': false, 'Release crop': false, 'Cut Layering…': true, 'Convert lines to guides': false,
        'Delete all guides': false, 'Mirror horizontal': true, 'Plot settings…': true, 'Weed lines…': false,
        'Edit text': false } },
      { name: 'two objects without stroke', subject: other, selected: [rect, other],
        want: { 'Group selection': true, 'Expand stroke to paths': false } },
      { name: 'a straight line', subject: line, selected: [line], want: { 'Convert lines to guides': true } },
      { name: 'a group member', subject: g1, selected: [g1, g2], want: { Ungroup: true, 'Group selection': true } },
      { name: 'nothing', subject: rect, selected: [], want: { 'Move up': true, 'Group selection': false } },
    ];
    for (const row of rows) {
      const targets = row.selected.length ? row.selected : [row.subject];
      const got = flat(buildCommands(store(row.selected), row.subject, targets));
      expect({ name: row.name, got: Object.fromEntries(Object.keys(row.want).map((k) => [k, got[k]])) })
        .toEqual({ name: row.name, got: row.want });
    }
    ed.free();
  });
});
