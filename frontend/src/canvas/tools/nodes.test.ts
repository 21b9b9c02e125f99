import { describe, expect, it } from 'vitest';
import type { Affine, Point } from '../../engine/records';
import { type NodeHit, nodeAt, type Subpath } from './nodes';

// Two subpaths in local units, shown at scale 2 moved by (10, 0).
const map: Affine = [2, 0, 0, 2, 10, 0];
const nodes: Subpath[] = [
  { closed: false, anchors: [
    { point: [10, 10], handleIn: null, handleOut: [20, 10] },
    // A handle 1.5 local units (3 px) from its anchor is neither drawn nor hit.
    { point: [40, 10], handleIn: [38.5, 10], handleOut: null },
  ] },
  { closed: true, anchors: [{ point: [10, 34], handleIn: [10, 30], handleOut: null }] },
];
const viewport = { w: 400, h: 300 };

describe('node hit test', () => {
  it('takes handles before anchors, first in path order, anchors by 7 px on both axes', () => {
    // On screen: anchors (30, 20), (90, 20), (30, 68); handles (50, 20), (87, 20), (30, 60).
    const rows: [string, Point, NodeHit | null][] = [
      ['an anchor', [30, 20], { kind: 'anchor', si: 0, ai: 0 }],
      ['7 px off an anchor on both axes', [37, 27], { kind: 'anchor', si: 0, ai: 0 }],
      ['8 px off on one axis', [38, 20], null],
      ['an out handle', [50, 20], { kind: 'handle', si: 0, ai: 0, side: 'out' }],
      ['a handle within 7 px (a circle)', [55, 24], { kind: 'handle', si: 0, ai: 0, side: 'out' }],
      ['the hidden handle gives way to its anchor', [87, 20], { kind: 'anchor', si: 0, ai: 1 }],
      ['a handle wins over an anchor under the same point', [30, 63], { kind: 'handle', si: 1, ai: 0, side: 'in' }],
      ['the anchor alone below it', [30, 72], { kind: 'anchor', si: 1, ai: 0 }],
      ['nothing', [200, 200], null],
    ];
    for (const [what, screen, expected] of rows) expect(nodeAt(nodes, map, screen, viewport), what).toEqual(expected);
  });

  it('skips handles off the viewport', () => {
    expect(nodeAt(nodes, map, [50, 20], { w: 20, h: 300 })).toBeNull();
  });
});
