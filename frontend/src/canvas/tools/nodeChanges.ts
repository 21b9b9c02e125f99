// What a node edit changed between two readings of one path's nodes, and
// where on the path that shows: the anchors that differ and the box of the
// segments next to them. A node drag repaints only that part of its kept
// pictures.
import type { Affine, Point } from '../../engine/records';
import type { NodeRef } from '../../store/state';
import type { Box } from '../extent';
import type { Anchor, Subpath } from './nodes';

const samePoint = (a: Point | null | undefined, b: Point | null | undefined): boolean =>
  a === b || (!!a && !!b && a[0] === b[0] && a[1] === b[1]) || (!a && !b);

const sameAnchor = (a: Anchor, b: Anchor): boolean =>
  a === b || (samePoint(a.point, b.point) && samePoint(a.handleIn, b.handleIn) && samePoint(a.handleOut, b.handleOut));

/**
 * The anchors of `now` that differ from `was`; null when the two do not have
 * the same subpaths with the same numbers of anchors and the same closed
 * flags (then nothing short of a whole repaint shows the change). Subpaths
 * and anchors left as they were are the same objects (see `keepMovedAnchors`),
 * so an unchanged subpath costs one comparison.
 */
export function changedAnchors(was: readonly Subpath[], now: readonly Subpath[]): NodeRef[] | null {
  if (was === now) return [];
  if (was.length !== now.length) return null;
  const out: NodeRef[] = [];
  for (let si = 0; si < now.length; si++) {
    const a = was[si], b = now[si];
    if (a.closed !== b.closed || a.anchors.length !== b.anchors.length) return null;
    if (a.anchors === b.anchors) continue;
    for (let ai = 0; ai < b.anchors.length; ai++) {
      if (!sameAnchor(a.anchors[ai], b.anchors[ai])) out.push({ si, ai });
    }
  }
  return out;
}

export function growBox(box: Box | null, x: number, y: number): Box {
  if (!box) return [x, y, x, y];
  if (x < box[0]) box[0] = x;
  if (y < box[1]) box[1] = y;
  if (x > box[2]) box[2] = x;
  if (y > box[3]) box[3] = y;
  return box;
}

function growAnchor(box: Box | null, a: Anchor): Box {
  box = growBox(box, a.point[0], a.point[1]);
  if (a.handleIn) box = growBox(box, a.handleIn[0], a.handleIn[1]);
  if (a.handleOut) box = growBox(box, a.handleOut[0], a.handleOut[1]);
  return box;
}

/**
 * The box, in the path's own frame, of the control points of every segment
 * that meets one of the anchors (the segment before it and the one after,
 * across the closing segment of a closed subpath). A cubic lies inside the
 * hull of its control points, so the box holds the curves.
 */
export function segmentsBox(nodes: readonly Subpath[], refs: readonly NodeRef[], box: Box | null = null): Box | null {
  for (const { si, ai } of refs) {
    const sp = nodes[si];
    if (!sp) continue;
    const n = sp.anchors.length;
    for (const k of [ai - 1, ai, ai + 1]) {
      const j = sp.closed ? (k + n) % n : k;
      if (j >= 0 && j < n) box = growAnchor(box, sp.anchors[j]);
    }
  }
  return box;
}

const subpathBoxes = new WeakMap<readonly Anchor[], Box | null>();

/** The box of a subpath's points and handles in the path's own frame, kept per anchor list. */
export function subpathBox(sp: Subpath): Box | null {
  if (subpathBoxes.has(sp.anchors)) return subpathBoxes.get(sp.anchors)!;
  let box: Box | null = null;
  for (const a of sp.anchors) box = growAnchor(box, a);
  subpathBoxes.set(sp.anchors, box);
  return box;
}

/** A box under a map: the box of its four mapped corners. */
export function mapBox(m: Readonly<Affine>, b: Readonly<Box>): Box {
  const xs = [b[0], b[2]], ys = [b[1], b[3]];
  let out: Box | null = null;
  for (const x of xs) for (const y of ys) out = growBox(out, m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]);
  return out!;
}

/** A box in device pixels grown by `pad` and taken out to whole pixels inside the canvas; null when nothing is left. */
export function pixelRegion(b: Readonly<Box>, pad: number, w: number, h: number): Box | null {
  const x0 = Math.max(0, Math.floor(b[0] - pad)), y0 = Math.max(0, Math.floor(b[1] - pad));
  const x1 = Math.min(w, Math.ceil(b[2] + pad)), y1 = Math.min(h, Math.ceil(b[3] + pad));
  return x1 > x0 && y1 > y0 ? [x0, y0, x1, y1] : null;
}

export const meetsBox = (a: Readonly<Box>, b: Readonly<Box>): boolean =>
  a[0] <= b[2] && a[2] >= b[0] && a[1] <= b[3] && a[3] >= b[1];

export function unionBoxes(a: Box | null, b: Box | null): Box | null {
  if (!a) return b;
  if (!b) return a;
  return [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])];
}

/** Replaces a region of whole device pixels of a canvas with the same region of another of its size. */
export function takeRegion(ctx: CanvasRenderingContext2D, from: HTMLCanvasElement, x0: number, y0: number, x1: number,
  y1: number): void {
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(x0, y0, x1 - x0, y1 - y0);
  ctx.drawImage(from, x0, y0, x1 - x0, y1 - y0, x0, y0, x1 - x0, y1 - y0);
  ctx.restore();
}
