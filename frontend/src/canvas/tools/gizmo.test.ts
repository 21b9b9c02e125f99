import { describe, expect, it } from 'vitest';
import type { Point } from '../../engine/records';
import { type GizmoPress, gizmoAxes, gizmoCenter, gizmoPressAt } from './gizmo';

const round = (p: Point) => p.map((v) => Math.round(v * 1000) / 1000 + 0);

describe('axis gizmo', () => {
  it('sits 44 px off the artboard origin, kept 38 px inside the viewport', () => {
    const size = { w: 800, h: 600 };
    const rows: [{ tx: number; ty: number }, Point][] = [
      [{ tx: 100, ty: 50 }, [144, 94]],
      [{ tx: -500, ty: -20 }, [38, 38]],
      [{ tx: 900, ty: 700 }, [762, 562]],
    ];
    for (const [v, expected] of rows) expect(gizmoCenter({ scale: 1, ...v }, size)).toEqual(expected);
  });

  it('projects the axes with tilt then turn, farthest first', () => {
    const c: Point = [0, 0];
    const at = (tilt: number, turn: number) =>
      Object.fromEntries(gizmoAxes(c, tilt, turn).map((a) => [a.name, [...round(a.end), Math.round(a.depth * 1000) / 1000 + 0]]));
    // Straight on: X right, Y up, Z toward the viewer.
    expect(at(0, 0)).toEqual({ X: [30, 0, 0], Y: [0, -30, 0], Z: [0, 0, 1] });
    // The X view: X toward the viewer, Z to the left.
    expect(at(0, -90)).toEqual({ X: [0, 0, 1], Y: [0, -30, 0], Z: [-30, 0, 0] });
    // The Y view: Y toward the viewer, Z down the screen.
    expect(at(90, 0)).toEqual({ X: [30, 0, 0], Y: [0, 0, 1], Z: [0, 30, 0] });
    // Depths at tilt 20, turn -30: Y 0.30, X 0.5, Z 0.81.
    expect(gizmoAxes(c, 20, -30).map((a) => a.name)).toEqual(['Y', 'X', 'Z']);
  });

  it('views along the axis end pressed and orbits elsewhere on the disc', () => {
    const c: Point = [100, 100];
    const rows: [string, Point, GizmoPress][] = [
      ['the X end', [130, 100], { kind: 'axis', tilt: 0, turn: -90 }],
      ['11 px from the X end', [141, 100], { kind: 'axis', tilt: 0, turn: -90 }],
      ['the Y end', [100, 70], { kind: 'axis', tilt: 90, turn: 0 }],
      ['the Z end, at the centre straight on', [102, 101], { kind: 'axis', tilt: 0, turn: 0 }],
      ['on the disc, away from the ends', [80, 120], { kind: 'orbit' }],
      ['41 px from the centre', [59, 100], { kind: 'orbit' }],
      ['42 px from the centre', [58, 100], null],
    ];
    for (const [what, screen, expected] of rows) expect(gizmoPressAt(c, 0, 0, screen), what).toEqual(expected);
  });
});
