import { describe, expect, it } from 'vitest';
import type { RenderItem } from '../engine/records';
import { movingIds, movingOf } from './moving';

const items = [1, 2, 3, 4, 5].map((id) => ({ id }) as unknown as RenderItem);
const drag = [1, 0, 0, 1, 5, 5] as [number, number, number, number, number, number];

describe('movingOf', () => {
  it('finds the selection\'s items and their places in paint order, once per gesture', () => {
    const selection = [4, 2];
    const a = movingOf({ items, selection, dragMatrix: drag });
    expect({ ids: [...a.ids], at: a.at, first: a.first, last: a.last }).toEqual({ ids: [4, 2], at: [1, 3], first: 1, last: 3 });
    // Another pointer move with another matrix: the same answer, not worked out again.
    expect(movingOf({ items, selection, dragMatrix: [1, 0, 0, 1, 9, 9] })).toBe(a);
    expect(movingIds({ selection, dragMatrix: drag })).toBe(a.ids);
    // A new item list (an edit) finds the places again.
    const b = movingOf({ items: [...items].reverse(), selection, dragMatrix: drag });
    expect(b.at).toEqual([1, 3]);
    expect(b.items.map((i) => i.id)).toEqual([4, 2]);
  });

  it('moves nothing without a drag, and a node drag\'s object alone', () => {
    expect(movingOf({ items, selection: [1, 2], dragMatrix: null }).first).toBe(-1);
    expect(movingIds({ selection: [1, 2], dragMatrix: null }).size).toBe(0);
    const node = movingOf({ items, selection: [1, 2], dragMatrix: null, livePath: { id: 5 } });
    expect({ ids: [...node.ids], at: node.at }).toEqual({ ids: [5], at: [4] });
  });

  it('takes a lone selected id that comes as a new array each frame for the same selection', () => {
    const a = movingIds({ selection: [3], dragMatrix: drag });
    expect(movingIds({ selection: [3], dragMatrix: drag })).toBe(a);
    expect([...movingIds({ selection: [2], dragMatrix: drag })]).toEqual([2]);
  });
});
