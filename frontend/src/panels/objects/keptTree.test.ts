import { describe, expect, it } from 'vitest';
import type { Editor } from '../../engine/editor';
import { currentTree } from './keptTree';

type Obj = { id: number; name: string; visible: boolean; locked: boolean };

/** An engine that lists one layer of objects and tells which objects changed since a stamp, as the real one does. */
function fakeEngine(objects: Obj[]) {
  const state = { stamp: 1, changes: [] as [number, number][], allAt: 1, treeReads: 0, digests: 0 };
  const editor = {
    changeStamp: () => state.stamp,
    changedSince: (s: number) => (s < state.allAt ? undefined
      : Float64Array.from(new Set(state.changes.filter(([at]) => at > s).map(([, id]) => id)))),
    objectSummariesOf: (ids: number[]) => ids.map((id) => objects.find((o) => o.id === id)).filter(Boolean).map((o) => ({ ...o })),
    layerTree: () => {
      state.treeReads += 1;
      return [{ id: 100, name: 'Layer', isGroup: false, visible: true, locked: false, objects: objects.map((o) => ({ ...o })) }];
    },
    layerTreeStamp: () => {
      state.digests += 1;
      return objects.map((o) => `${o.id}${o.name}${o.visible}${o.locked}`).join('|').length;
    },
  } as unknown as Editor;
  const touch = (id: number, change: (o: Obj) => void) => {
    const o = objects.find((x) => x.id === id);
    if (o) change(o);
    state.changes.push([++state.stamp, id]);
  };
  const all = (change: () => void) => {
    change();
    state.allAt = ++state.stamp;
  };
  return { editor, state, touch, all };
}

const objs = (): Obj[] => [1, 2, 3].map((id) => ({ id, name: `Rect ${id}`, visible: true, locked: false }));

describe('the Objects panel\'s kept tree', () => {
  it('keeps the tree over edits that leave what it lists, and reads it again when a changed object reads otherwise', () => {
    const { editor, state, touch } = fakeEngine(objs());
    const first = currentTree(editor, null);
    expect(state.treeReads).toBe(1);
    // A paint or geometry edit: the same tree, not read again, nor digested.
    touch(2, () => {});
    const kept = currentTree(editor, first);
    expect(kept.tree).toBe(first.tree);
    expect([state.treeReads, state.digests]).toEqual([1, 1]);
    expect(currentTree(editor, kept)).toBe(kept);

    const cases: [string, (o: Obj) => void, Partial<Obj>][] = [
      ['renamed', (o) => { o.name = 'Pen 2'; }, { name: 'Pen 2' }],
      ['hidden', (o) => { o.visible = false; }, { visible: false }],
      ['locked', (o) => { o.locked = true; }, { locked: true }],
    ];
    let at = kept;
    for (const [what, change, read] of cases) {
      touch(2, () => {});
      touch(3, change);
      const next = currentTree(editor, at);
      expect(next.tree, what).not.toBe(at.tree);
      expect(next.tree[0].objects[2], what).toMatchObject({ id: 3, ...read });
      at = next;
    }
  });

  it('goes by the digest of the whole tree after a change of everything, and starts afresh for another document', () => {
    const list = objs();
    const o3 = list[2];
    const { editor, state, touch, all } = fakeEngine(list);
    const first = currentTree(editor, null);
    all(() => {});
    const same = currentTree(editor, first);
    expect(same.tree).toBe(first.tree);
    expect(state.treeReads).toBe(1);
    all(() => { o3.name = 'A much longer name'; });
    expect(currentTree(editor, same).tree[0].objects[2].name).toBe('A much longer name');
    const o: Obj[] = objs();
    const other = fakeEngine(o);
    expect(currentTree(other.editor, same).editor).toBe(other.editor);
    expect(other.state.treeReads).toBe(1);
    // An object the tree does not hold (one that came since) is never taken for an unchanged one.
    touch(9, () => {});
    const unknown = currentTree(editor, same);
    expect(unknown.tree).not.toBe(same.tree);
  });
});
