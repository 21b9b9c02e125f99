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

function grow(box: Box | null, d: string | undefined): Box | null | 'foreign' {
  if (!d) return box;
  if (FOREIGN.test(d)) return 'foreign';
  let out = box;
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

function transformed(box: Box, m: Readonly<Affine>): Box {
  const pts = [[box[0], box[1]], [box[2], box[1]], [box[2], box[3]], [box[0], box[3]]]
    .map(([x, y]) => [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]]);
  return [Math.min(...pts.map((p) => p[0])), Math.min(...pts.map((p) => p[1])),
    Math.max(...pts.map((p) => p[0])), Math.max(...pts.map((p) => p[1]))];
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
