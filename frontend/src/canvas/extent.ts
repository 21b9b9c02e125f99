// Where a render item paints, in document units: the box of every point of
// its paths (control points included, so the box holds the curves), grown
// by the widest a stroke can reach, under the item's transform. A frame
// that knows it repaints only the region an edit touched.
import type { Affine, RenderItem } from '../engine/records';

export type Box = [number, number, number, number];

// The engine writes path data with absolute M, L, Q, C and Z only; anything
// else is not read here (the frame then paints whole).
const FOREIGN = /[^MLQCZ0-9eE.,\s+-]/;
const NUMBER = /[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g;

/** How far past its path a canvas stroke can reach, in stroke widths: miter joins up to the default limit of 10. */
function reach(join: string | undefined, cap: string | undefined): number {
  if (join === 'miter' || join === undefined) return 5;
  return cap === 'square' ? Math.SQRT1_2 : 0.5;
}

/** The box of one path's points, or 'foreign'; null for a path without points. */
function pathBox(d: string): Box | null | 'foreign' {
  if (FOREIGN.test(d)) return 'foreign';
  let out: Box | null = null;
  let x = 0, even = true;
  for (const m of d.matchAll(NUMBER)) {
    const v = Number(m[0]);
    if (even) {
      x = v;
    } else {
      out = out ? [Math.min(out[0], x), Math.min(out[1], v), Math.max(out[2], x), Math.max(out[3], v)] : [x, v, x, v];
    }
    even = !even;
  }
  return out;
}

// Path boxes by path text: a move or a restyle of many items hands new items
// with the same paths, whose boxes are not read again.
const boxes = new Map<string, Box | null | 'foreign'>();
/** Path texts kept at most (the map starts afresh past it). */
const MAX_BOXES = 400_000;

function grow(box: Box | null, d: string | undefined): Box | null | 'foreign' {
  if (!d) return box;
  let b = boxes.get(d);
  if (b === undefined) {
    if (boxes.size >= MAX_BOXES) boxes.clear();
    b = pathBox(d);
    boxes.set(d, b);
  }
  if (b === 'foreign') return 'foreign';
  if (!b) return box;
  return box ? [Math.min(box[0], b[0]), Math.min(box[1], b[1]), Math.max(box[2], b[2]), Math.max(box[3], b[3])] : b;
}

function transformed(box: Box, m: Readonly<Affine>): Box {
  const [x0, y0, x1, y1] = box;
  const ax = m[0] * x0 + m[2] * y0 + m[4], ay = m[1] * x0 + m[3] * y0 + m[5];
  const bx = m[0] * x1 + m[2] * y0 + m[4], by = m[1] * x1 + m[3] * y0 + m[5];
  const cx = m[0] * x1 + m[2] * y1 + m[4], cy = m[1] * x1 + m[3] * y1 + m[5];
  const dx = m[0] * x0 + m[2] * y1 + m[4], dy = m[1] * x0 + m[3] * y1 + m[5];
  return [Math.min(ax, bx, cx, dx), Math.min(ay, by, cy, dy), Math.max(ax, bx, cx, dx), Math.max(ay, by, cy, dy)];
}

const kept = new WeakMap<RenderItem, Box | null>();

/** The item's paint box in document units; null when it paints nothing or cannot be told. */
export function itemExtent(item: RenderItem): Box | null {
  if (kept.has(item)) return kept.get(item)!;
  const made = measure(item);
  kept.set(item, made);
  return made;
}

function measure(item: RenderItem): Box | null {
  let box: Box | null = item.image ? [0, 0, item.image.width, item.image.height] : null;
  const paths = [item.d, item.fill_d, item.stroke_d, item.stroke_band, item.hatch?.d,
    ...(item.shadow ?? []).map((p) => p.d), ...(item.faces ?? []).map((p) => p.d)];
  for (const d of paths) {
    const next = grow(box, d);
    if (next === 'foreign') return null;
    box = next;
  }
  if (!box || !item.transform.every(Number.isFinite) || !box.every(Number.isFinite)) return null;
  const stroke = item.stroke ? (Number.isFinite(item.stroke.width) ? item.stroke.width : Infinity) : 0;
  const margin = Math.max(stroke * reach(item.stroke?.join, item.stroke?.cap), (item.hatch?.width ?? 0) / 2);
  if (!Number.isFinite(margin)) return null;
  return transformed([box[0] - margin, box[1] - margin, box[2] + margin, box[3] + margin], item.transform);
}
