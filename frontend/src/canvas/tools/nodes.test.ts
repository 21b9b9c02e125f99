import { beforeAll, describe, expect, it } from 'vitest';
import { bindModule } from '../../engine/binding';
import type { Engine } from '../../engine/editor';
import type { Affine, Point } from '../../engine/records';
import { engineModuleDir, loadModule } from '../../engine/testModule';
import { keepMovedAnchors, keepMovedHandle, type NodeHit, nodeAt, readNodes, type Subpath, unpackNodes } from './nodes';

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

// On the real engine under node (KV_ENGINE_MODULE_DIR names the built module).
describe.skipIf(!engineModuleDir)('nodes kept through a node drag', () => {
  let engine: Engine;
  beforeAll(async () => {
    engine = bindModule(await loadModule(engineModuleDir as string));
  });

  it('moves kept anchors and their handles as the engine does, and reads afresh after any other edit', () => {
    const ed = engine.createEditor(400, 400);
    try {
      const id = ed.createPath();
      ed.setPathD(id, 'M10 10 C20 0 30 0 40 10 C50 20 60 20 70 10 L90 40');
      readNodes(ed, id);
      const drag = (moves: { si: number; ai: number; x: number; y: number }[]) => {
        const before = ed.changeCount;
        for (const q of moves) ed.moveAnchor(id, q.si, q.ai, q.x, q.y);
        keepMovedAnchors(ed, id, before, moves);
      };
      drag([{ si: 0, ai: 1, x: 45, y: 25 }, { si: 0, ai: 3, x: 95, y: 50 }]);
      drag([{ si: 0, ai: 1, x: 47, y: 21 }]);
      const kept = readNodes(ed, id);
      expect(kept[0].anchors[1]).toMatchObject({ point: [47, 21] });
      // The engine's own answer, asked for after an edit that leaves the nodes alone, is the same.
      ed.translateObject(id, 0, 0);
      expect(readNodes(ed, id)).toEqual(kept);
      // An edit the drag does not know of: the kept answer is dropped.
      const before = ed.changeCount;
      ed.moveAnchor(id, 0, 0, 0, 0);
      ed.moveAnchor(id, 0, 2, 33, 33);
      keepMovedAnchors(ed, id, before, [{ si: 0, ai: 0, x: 0, y: 0 }]);
      expect(readNodes(ed, id)[0].anchors[2].point).toEqual([33, 33]);
    } finally {
      ed.free();
    }
  });

  it('reads the packed nodes as the engine\'s records give them, for every kind of anchor and subpath', () => {
    const ed = engine.createEditor(400, 400);
    try {
      const rows = [
        // Handles out only, both, in only, none; an open subpath after a closed one; a lone anchor.
        'M10 10 C20 0 30 0 40 10 C50 20 60 20 70 10 L90 40 L120 10',
        'M0 0 L10 0 L10 10 Z M20 20 C25 15 30 15 35 20 M-5.25 1e6 L-5.25 1e6',
        'M1 1',
      ];
      for (const d of rows) {
        const id = ed.createPath();
        ed.setPathD(id, d);
        const records = (ed.nodes(id) as { anchors: Record<string, unknown>[]; closed: boolean }[]).map((sp) => ({
          closed: sp.closed,
          anchors: sp.anchors.map((a) => ({ point: a.point, handleIn: a.handleIn ?? null, handleOut: a.handleOut ?? null })),
        }));
        expect(records.length, d).toBeGreaterThan(0);
        ed.translateObject(id, 0, 0);
        expect(readNodes(ed, id), d).toEqual(records);
      }
      const rect = ed.addRect(0, 0, 10, 10);
      expect(unpackNodes(ed.nodesPacked(rect))).toEqual(readNodes(ed, rect));
      expect(ed.nodesPacked(9999)).toHaveLength(0);
      // A packed answer cut short keeps the whole subpaths before the cut.
      const id = ed.createPath();
      ed.setPathD(id, 'M0 0 L10 0 M20 20 L30 30');
      const packed = ed.nodesPacked(id);
      expect(unpackNodes(packed.subarray(0, packed.length - 1))).toEqual(readNodes(ed, id).slice(0, 1));
    } finally {
      ed.free();
    }
  });

  it('sets kept handles as moveHandle does: either side, mirrored or not, made where there was none', () => {
    const ed = engine.createEditor(400, 400);
    try {
      const id = ed.createPath();
      // Anchor 1 has both handles, anchor 2 none.
      ed.setPathD(id, 'M10 10 C20 0 30 0 40 10 L90 40 L120 10');
      const rows: { si: number; ai: number; side: 'in' | 'out'; x: number; y: number; mirror: boolean }[] = [
        { si: 0, ai: 1, side: 'in', x: 28, y: 4, mirror: false },
        { si: 0, ai: 1, side: 'out', x: 52, y: 18, mirror: true },
        { si: 0, ai: 2, side: 'out', x: 100, y: 60, mirror: true },
        { si: 0, ai: 2, side: 'in', x: 80, y: 30, mirror: false },
        { si: 0, ai: 1, side: 'in', x: 30, y: 16, mirror: true },
      ];
      for (const row of rows) {
        readNodes(ed, id);
        const before = ed.changeCount;
        ed.moveHandle(id, row.si, row.ai, row.side, row.x, row.y, row.mirror);
        keepMovedHandle(ed, id, before, row);
        const kept = readNodes(ed, id);
        ed.translateObject(id, 0, 0);
        expect(kept, JSON.stringify(row)).toEqual(readNodes(ed, id));
      }
    } finally {
      ed.free();
    }
  });
});
