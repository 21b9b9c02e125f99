import { describe, expect, it } from 'vitest';
import { buildRows, dropAction, plotBadgeTitle, type Row, type TreeLayer } from './rows';

// Bottom first: layer 1 (object 11), group 2 (objects 21, 22), layer 3 (object 31).
const tree: TreeLayer[] = [
  { id: 1, name: 'A', isGroup: false, visible: true, locked: false, objects: [{ id: 11, name: 'a', visible: true, locked: false }] },
  { id: 2, name: 'G', isGroup: true, visible: true, locked: false, objects: [
    { id: 21, name: 'g1', visible: true, locked: false }, { id: 22, name: 'g2', visible: true, locked: false }] },
  { id: 3, name: 'C', isGroup: false, visible: true, locked: false, objects: [{ id: 31, name: 'c', visible: true, locked: false }] },
];
const rows = buildRows(tree, new Set());
const row = (key: string) => rows.find((r) => r.key === key) as Row;

describe('objects rows', () => {
  it('lists the top of the stack first and hides the members of a collapsed group', () => {
    expect(rows.map((r) => r.key)).toEqual(['o31', 'g2', 'o22', 'o21', 'o11']);
    expect(buildRows(tree, new Set([2])).map((r) => r.key)).toEqual(['o31', 'g2', 'o11']);
  });

  it.each([
    { what: 'top-level above top-level', from: 'o11', to: 'o31', below: false, action: { op: 'moveLayer', id: 1, before: 0 } },
    { what: 'top-level below top-level', from: 'o31', to: 'o11', below: true, action: { op: 'moveLayer', id: 3, before: 1 } },
    { what: 'above a group, the dragged layer left out', from: 'o11', to: 'g2', below: false,
      action: { op: 'moveLayer', id: 1, before: 3 } },
    { what: 'a group above the top row', from: 'g2', to: 'o31', below: false, action: { op: 'moveLayer', id: 2, before: 0 } },
    { what: 'a member onto a top-level row', from: 'o22', to: 'o11', below: false, action: { op: 'extract', id: 22, before: 2 } },
    { what: 'a top-level object into a group', from: 'o31', to: 'o21', below: false,
      action: { op: 'moveObject', id: 31, group: 2, before: 22 } },
    { what: 'a member below another member', from: 'o22', to: 'o21', below: true,
      action: { op: 'moveObject', id: 22, group: 2, before: 21 } },
    { what: 'a group onto a member', from: 'g2', to: 'o21', below: false, action: null },
    { what: 'a row onto itself', from: 'o11', to: 'o11', below: true, action: null },
  ])('$what', ({ from, to, below, action }) => {
    expect(dropAction(tree, row(from), row(to), below)).toEqual(action);
  });

  it.each([
    [{ role: 'cut' }, null],
    [undefined, null],
    [{ role: 'draw' }, 'Plot: draw (edit)'],
    [{ role: 'cut', force: 80, speed: 5, passes: 2 }, 'Plot: cut · force 80 · speed 5 · 2 passes (edit)'],
  ])('plot badge of %j', (rec, title) => expect(plotBadgeTitle(rec)).toBe(title));
});
