// Six-number affine maps (a, b, c, d, e, f) as the canvas and the engine use them.
import type { Affine, Point } from '../engine/records';

export const IDENTITY: Affine = [1, 0, 0, 1, 0, 0];

/** m × n: n applied first, then m. */
export function multiply(m: Readonly<Affine>, n: Readonly<Affine>): Affine {
  return [
    m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1],
    m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
    m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5],
  ];
}

/** The inverse; a singular map gives all zero terms. */
export function invert(m: Readonly<Affine>): Affine {
  const det = m[0] * m[3] - m[1] * m[2];
  if (!det || !Number.isFinite(det)) return [0, 0, 0, 0, 0, 0];
  const a = m[3] / det, b = -m[1] / det, c = -m[2] / det, d = m[0] / det;
  return [a, b, c, d, -(a * m[4] + c * m[5]), -(b * m[4] + d * m[5])];
}

export function apply(m: Readonly<Affine>, p: Point): Point {
  return [m[0] * p[0] + m[2] * p[1] + m[4], m[1] * p[0] + m[3] * p[1] + m[5]];
}

export const translate = (dx: number, dy: number): Affine => [1, 0, 0, 1, dx, dy];
export const scaling = (sx: number, sy: number): Affine => [sx, 0, 0, sy, 0, 0];
export const rotation = (rad: number): Affine => {
  const c = Math.cos(rad), s = Math.sin(rad);
  return [c, s, -s, c, 0, 0];
};

/** `m` performed about the point (x, y) instead of the origin. */
export function about(m: Readonly<Affine>, x: number, y: number): Affine {
  return multiply(translate(x, y), multiply(m, translate(-x, -y)));
}

export function toAffine(list: ArrayLike<number> | undefined): Affine | undefined {
  if (!list || list.length < 6) return undefined;
  return [list[0], list[1], list[2], list[3], list[4], list[5]];
}
