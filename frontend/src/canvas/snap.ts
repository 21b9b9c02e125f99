// Snapping: every placed point goes through `snapPoint`; moved selections
// snap their box through `snapMove`.
import type { Guide, Point } from '../engine/records';

export const END_SNAP_PX = 7;
export const CENTER_SNAP_PX = 7;
export const GUIDE_SNAP_PX = 6;

export interface SnapTargets {
  /** Loose ends as the engine lists them: id, x, y per end. */
  ends: ArrayLike<number>;
  /** Object centres: id, cx, cy, w, h per object; empty when centre snapping is off. */
  centers: ArrayLike<number>;
  guides: readonly Guide[];
  snapToGrid: boolean;
  snapToGuides: boolean;
  snapToCenters: boolean;
  gridStep: number;
  scale: number;
}

export interface SnapResult {
  point: Point;
  center: Point | null;
  end: { id: number; x: number; y: number } | null;
}

/** The foot of p on the infinite line through a and b, or nothing when a and b coincide. */
export function footOnLine(p: Point, a: Point, b: Point): Point | null {
  const ux = b[0] - a[0], uy = b[1] - a[1];
  const len2 = ux * ux + uy * uy;
  if (!(len2 > 1e-18)) return null;
  const t = ((p[0] - a[0]) * ux + (p[1] - a[1]) * uy) / len2;
  return [a[0] + t * ux, a[1] + t * uy];
}

export function snapPoint(x: number, y: number, excludeId: number | null, t: SnapTargets): SnapResult {
  const s = t.scale;
  let best = END_SNAP_PX / s;
  let end: SnapResult['end'] = null;
  for (let k = 0; k + 2 < t.ends.length; k += 3) {
    if (t.ends[k] === excludeId) continue;
    const d = Math.hypot(t.ends[k + 1] - x, t.ends[k + 2] - y);
    if (d <= best) {
      best = d;
      end = { id: t.ends[k], x: t.ends[k + 1], y: t.ends[k + 2] };
    }
  }
  if (end) return { point: [end.x, end.y], center: null, end };
  if (!t.snapToGrid && !t.snapToGuides && !t.snapToCenters) return { point: [x, y], center: null, end: null };
  let sx: number | null = null, sy: number | null = null;
  let center: Point | null = null;
  if (t.snapToCenters) {
    let bestC = CENTER_SNAP_PX / s;
    for (let k = 0; k + 4 < t.centers.length; k += 5) {
      const d = Math.hypot(t.centers[k + 1] - x, t.centers[k + 2] - y);
      if (d <= bestC) {
        bestC = d;
        center = [t.centers[k + 1], t.centers[k + 2]];
      }
    }
    if (center) [sx, sy] = center;
  }
  if (t.snapToGuides && !center) {
    const limit = GUIDE_SNAP_PX / s;
    let bx = limit, by = limit;
    for (const g of t.guides) {
      if (g.kind === 'v' && Math.abs(x - g.pos) <= bx) { bx = Math.abs(x - g.pos); sx = g.pos; }
      if (g.kind === 'h' && Math.abs(y - g.pos) <= by) { by = Math.abs(y - g.pos); sy = g.pos; }
    }
    if (sx === null && sy === null) {
      let bl = limit;
      for (const g of t.guides) {
        if (g.kind !== 'line') continue;
        const foot = footOnLine([x, y], g.a, g.b);
        if (!foot) continue;
        const d = Math.hypot(foot[0] - x, foot[1] - y);
        if (d <= bl) { bl = d; [sx, sy] = foot; }
      }
    }
  }
  if (t.snapToGrid && t.gridStep > 0) {
    if (sx === null) sx = Math.round(x / t.gridStep) * t.gridStep;
    if (sy === null) sy = Math.round(y / t.gridStep) * t.gridStep;
  }
  return { point: [sx ?? x, sy ?? y], center, end: null };
}

/**
 * The displacement of a moved box after grid and guide snapping: the grid
 * rounds the displacement; guides align the box's edges and centre lines,
 * and only when neither axis aligned, its corners and centre with angled guides.
 */
export function snapMove(box: readonly number[], dx: number, dy: number, t: SnapTargets): Point {
  if (t.snapToGrid && t.gridStep > 0) {
    dx = Math.round(dx / t.gridStep) * t.gridStep;
    dy = Math.round(dy / t.gridStep) * t.gridStep;
  }
  if (!t.snapToGuides) return [dx, dy];
  const limit = GUIDE_SNAP_PX / t.scale;
  const [x0, y0, x1, y1] = box;
  const xs = [x0, (x0 + x1) / 2, x1].map((v) => v + dx);
  const ys = [y0, (y0 + y1) / 2, y1].map((v) => v + dy);
  let cx: number | null = null, cy: number | null = null;
  let bx = limit, by = limit;
  for (const g of t.guides) {
    if (g.kind === 'v') for (const v of xs) if (Math.abs(g.pos - v) < bx) { bx = Math.abs(g.pos - v); cx = g.pos - v; }
    if (g.kind === 'h') for (const v of ys) if (Math.abs(g.pos - v) < by) { by = Math.abs(g.pos - v); cy = g.pos - v; }
  }
  if (cx === null && cy === null) {
    const points: Point[] = [[xs[0], ys[0]], [xs[2], ys[0]], [xs[2], ys[2]], [xs[0], ys[2]], [xs[1], ys[1]]];
    let bl = limit;
    let corr: Point | null = null;
    for (const g of t.guides) {
      if (g.kind !== 'line') continue;
      for (const p of points) {
        const foot = footOnLine(p, g.a, g.b);
        if (!foot) continue;
        const d = Math.hypot(foot[0] - p[0], foot[1] - p[1]);
        if (d < bl) { bl = d; corr = [foot[0] - p[0], foot[1] - p[1]]; }
      }
    }
    if (corr) return [dx + corr[0], dy + corr[1]];
  }
  return [dx + (cx ?? 0), dy + (cy ?? 0)];
}

/** The guide within 4 screen px of a screen point (first in the list), given world→screen. */
export function guideAt(guides: readonly Guide[], sx: number, sy: number,
  toScreen: (p: Point) => Point, tolerancePx = 4): Guide | null {
  for (const g of guides) {
    if (g.kind === 'h' && Math.abs(toScreen([0, g.pos])[1] - sy) <= tolerancePx) return g;
    if (g.kind === 'v' && Math.abs(toScreen([g.pos, 0])[0] - sx) <= tolerancePx) return g;
    if (g.kind === 'line') {
      const foot = footOnLine([sx, sy], toScreen(g.a), toScreen(g.b));
      if (foot && Math.hypot(foot[0] - sx, foot[1] - sy) <= tolerancePx) return g;
    }
  }
  return null;
}
