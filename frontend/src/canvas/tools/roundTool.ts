// The round tool on the canvas: a press near a corner dot picks it, a press on
// another object moves the session there, anything else scrubs the size.
import type { Point } from '../../engine/records';
import {
  applyRoundSession, pickCorner, type RoundSession, scrubbedSize,
} from '../../panels/corners/roundSession';
import { apply } from '../matrix';
import type { CanvasRuntime } from '../runtime';
import { toWorld } from '../view';
import { transformOf } from './nodes';

export const CORNER_HIT_PX = 9;

export interface RoundDrag { mode: 'round'; pressY: number; sizeAtPress: number }

const sessionOf = (rt: CanvasRuntime) => rt.store.getState().roundSession as RoundSession | null;

/** The screen positions of the session's corner dots. */
export function cornerDots(rt: CanvasRuntime, s: RoundSession): Point[] {
  const m = transformOf(rt.store.editor, s.id);
  return s.corners.map((c) => {
    const w = apply(m, [c.x, c.y]);
    return [w[0] * rt.view.scale + rt.view.tx, w[1] * rt.view.scale + rt.view.ty];
  });
}

function update(rt: CanvasRuntime, s: RoundSession): void {
  applyRoundSession(rt.store.editor, s, rt.store.unit);
  rt.store.setRoundSession(s);
}

export function pressRound(rt: CanvasRuntime, screen: Point, shift: boolean): RoundDrag | null {
  const { store } = rt;
  const s = sessionOf(rt);
  if (s) {
    const dots = cornerDots(rt, s);
    let best = -1, bestDist = CORNER_HIT_PX;
    dots.forEach((d, i) => {
      const dist = Math.hypot(d[0] - screen[0], d[1] - screen[1]);
      if (dist <= bestDist) { best = i; bestDist = dist; }
    });
    if (best >= 0) {
      update(rt, { ...s, picked: pickCorner(s, best, shift) });
      return null;
    }
  }
  const world = toWorld(rt.view, screen);
  const hit = store.editor.hitTest(world[0], world[1], 7 / rt.view.scale);
  if (hit !== undefined && hit !== s?.id) {
    // The panel's session hook commits the old session and begins the new one.
    store.setSelection([hit]);
    return null;
  }
  return s ? { mode: 'round', pressY: screen[1], sizeAtPress: s.size } : null;
}

export function moveRound(rt: CanvasRuntime, drag: RoundDrag, screen: Point): void {
  const s = sessionOf(rt);
  if (!s) return;
  const size = scrubbedSize(drag.sizeAtPress, drag.pressY, screen[1], rt.view.scale, rt.store.unit);
  if (size !== s.size) update(rt, { ...s, size });
}

/** The session's corner dots: filled when picked, hollow otherwise. */
export function drawCornerDots(ctx: CanvasRenderingContext2D, rt: CanvasRuntime): void {
  const s = sessionOf(rt);
  if (!s || rt.store.getState().tool !== 'round') return;
  ctx.lineWidth = 1.5;
  ctx.strokeStyle = '#2f7bff';
  cornerDots(rt, s).forEach((d, i) => {
    ctx.fillStyle = s.picked.includes(i) ? '#2f7bff' : '#ffffff';
    ctx.beginPath();
    ctx.arc(d[0], d[1], 4.5, 0, Math.PI * 2);
    ctx.fill();
    ctx.stroke();
  });
}
