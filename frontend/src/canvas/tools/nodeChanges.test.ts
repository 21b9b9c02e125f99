import { describe, expect, it } from 'vitest';
import { changedAnchors, segmentsBox } from './nodeChanges';
import type { Anchor, Subpath } from './nodes';

const a = (x: number, y: number, handleIn: [number, number] | null = null, handleOut: [number, number] | null = null): Anchor =>
  ({ point: [x, y], handleIn, handleOut });

// An open subpath of four anchors and a closed one of three.
const open: Subpath = { closed: false, anchors: [a(0, 0), a(10, 0, [8, -2], [12, 2]), a(20, 0), a(30, 0)] };
const ring: Subpath = { closed: true, anchors: [a(0, 50), a(10, 60), a(0, 70)] };
const nodes = [open, ring];

/** The nodes with one anchor replaced, the others and the other subpath left the same objects. */
function moved(si: number, ai: number, to: Anchor): Subpath[] {
  return nodes.map((sp, i) => (i === si ? { ...sp, anchors: sp.anchors.map((x, j) => (j === ai ? to : x)) } : sp));
}

describe('what a node edit changed', () => {
  it('names the anchors that differ, and nothing when only the objects do', () => {
    const rows: [string, Subpath[], { si: number; ai: number }[] | null][] = [
      ['the same nodes', nodes, []],
      ['a copy of every anchor, equal in value', nodes.map((sp) => ({ ...sp, anchors: sp.anchors.map((x) => ({ ...x })) })), []],
      ['one anchor moved', moved(0, 2, a(22, 5)), [{ si: 0, ai: 2 }]],
      ['a handle moved', moved(0, 1, a(10, 0, [8, -2], [14, 3])), [{ si: 0, ai: 1 }]],
      ['a handle made', moved(1, 0, a(0, 50, null, [4, 50])), [{ si: 1, ai: 0 }]],
      ['an anchor more', [open, { ...ring, anchors: [...ring.anchors, a(5, 75)] }], null],
      ['a subpath closed', [{ ...open, closed: true }, ring], null],
      ['a subpath less', [open], null],
    ];
    for (const [what, now, expected] of rows) expect(changedAnchors(nodes, now), what).toEqual(expected);
  });

  it('boxes the segments next to an anchor, handles included, across the closing segment', () => {
    const rows: [string, { si: number; ai: number }[], [number, number, number, number] | null][] = [
      // Anchors 0..2 of the open subpath, with anchor 1's handles.
      ['an inner anchor', [{ si: 0, ai: 1 }], [0, -2, 20, 2]],
      ['the first anchor of an open subpath: one segment', [{ si: 0, ai: 0 }], [0, -2, 12, 2]],
      ['the last anchor of an open subpath: one segment', [{ si: 0, ai: 3 }], [20, 0, 30, 0]],
      ['the first anchor of a closed subpath: the closing segment too', [{ si: 1, ai: 0 }], [0, 50, 10, 70]],
      ['two anchors', [{ si: 0, ai: 3 }, { si: 1, ai: 1 }], [0, 0, 30, 70]],
      ['none', [], null],
    ];
    for (const [what, refs, expected] of rows) expect(segmentsBox(nodes, refs), what).toEqual(expected);
  });
});
