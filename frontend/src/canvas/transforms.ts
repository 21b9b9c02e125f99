// The select tool's gestures as arithmetic: scale factors, rotation angles
// and the transforms they give the recorded objects.
import type { Affine, Point } from '../engine/records';
import { about, multiply, rotation, scaling, translate } from './matrix';

export const HANDLES = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'] as const;
export type Handle = (typeof HANDLES)[number];
export const HANDLE_PX = 7;
export const DRAG_THRESHOLD_PX = 3;
export const MIN_FACTOR = 0.02;
export const ROTATE_STEP_DEG = 15;

/** Handle positions on a box x0, y0, x1, y1. */
export function handlePoints(box: readonly number[]): [Handle, Point][] {
  const [x0, y0, x1, y1] = box;
  const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  return [['nw', [x0, y0]], ['n', [cx, y0]], ['ne', [x1, y0]], ['e', [x1, cy]],
    ['se', [x1, y1]], ['s', [cx, y1]], ['sw', [x0, y1]], ['w', [x0, cy]]];
}

/** The handle within `tol` (in both axes) of a point, in the same space as the box. */
export function handleAt(box: readonly number[], p: Point, tol: number): Handle | null {
  for (const [h, q] of handlePoints(box)) {
    if (Math.abs(q[0] - p[0]) <= tol && Math.abs(q[1] - p[1]) <= tol) return h;
  }
  return null;
}

export function clampFactor(f: number): number {
  if (!Number.isFinite(f)) return 1;
  if (Math.abs(f) < MIN_FACTOR) return f < 0 ? -MIN_FACTOR : MIN_FACTOR;
  return f;
}

export function scaleFixedAndMoving(handle: Handle, box: readonly number[]): { fixed: Point; moving: Point } {
  const [x0, y0, x1, y1] = box;
  const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const e = handle.includes('e'), w = handle.includes('w');
  const s = handle.includes('s'), n = handle.includes('n');
  return {
    fixed: [e ? x0 : w ? x1 : cx, s ? y0 : n ? y1 : cy],
    moving: [e ? x1 : w ? x0 : cx, s ? y1 : n ? y0 : cy],
  };
}

/** The scale of a handle drag to the pointer p; Ctrl without Shift distorts a corner. */
export function scaleFactors(handle: Handle, box: readonly number[], p: Point,
  mods: { ctrl: boolean; shift: boolean }): { fixed: Point; sx: number; sy: number } {
  const { fixed, moving } = scaleFixedAndMoving(handle, box);
  const mx = moving[0] - fixed[0], my = moving[1] - fixed[1];
  let sx = mx === 0 ? 1 : (p[0] - fixed[0]) / mx;
  let sy = my === 0 ? 1 : (p[1] - fixed[1]) / my;
  const corner = handle.length === 2;
  if (corner && !(mods.ctrl && !mods.shift)) {
    const len2 = mx * mx + my * my;
    const k = len2 > 0 ? ((p[0] - fixed[0]) * mx + (p[1] - fixed[1]) * my) / len2 : 1;
    sx = k;
    sy = k;
  }
  return { fixed, sx: clampFactor(sx), sy: clampFactor(sy) };
}

export function scaledTransform(recorded: Readonly<Affine>, fixed: Point, sx: number, sy: number): Affine {
  return multiply(about(scaling(sx, sy), fixed[0], fixed[1]), recorded);
}

export function rotationAngle(center: Point, press: Point, p: Point, snap: boolean): number {
  let a = Math.atan2(p[1] - center[1], p[0] - center[0]) - Math.atan2(press[1] - center[1], press[0] - center[0]);
  if (snap) {
    const step = (ROTATE_STEP_DEG * Math.PI) / 180;
    a = Math.round(a / step) * step;
  }
  return a;
}

export function rotatedTransform(recorded: Readonly<Affine>, center: Point, angle: number): Affine {
  return multiply(about(rotation(angle), center[0], center[1]), recorded);
}

export function movedTransform(recorded: Readonly<Affine>, dx: number, dy: number): Affine {
  return multiply(translate(dx, dy), recorded);
}

/** With Shift the displacement keeps only the axis the pointer travelled further along. */
export function lockAxis(dx: number, dy: number, lock: boolean): Point {
  if (!lock) return [dx, dy];
  return Math.abs(dx) >= Math.abs(dy) ? [dx, 0] : [0, dy];
}

export function unionBox(boxes: readonly (ArrayLike<number> | undefined)[]): [number, number, number, number] | null {
  let r: [number, number, number, number] | null = null;
  for (const b of boxes) {
    if (!b || b.length < 4 || ![0, 1, 2, 3].every((k) => Number.isFinite(b[k]))) continue;
    r = r ? [Math.min(r[0], b[0]), Math.min(r[1], b[1]), Math.max(r[2], b[2]), Math.max(r[3], b[3])]
      : [b[0], b[1], b[2], b[3]];
  }
  return r;
}
