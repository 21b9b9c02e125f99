// An arrow's outline parameters and its four on-canvas handles, in the
// arrow's own frame (tail at the origin, tip at (length, 0)).
import type { Point } from '../../engine/records';

export interface ArrowParams {
  length: number;
  shaftWidth: number;
  headLength: number;
  headWidth: number;
  headAngle: number;
}

export type ArrowHandle = 'sweep' | 'barb' | 'shaft' | 'tip';
/** Hit order where handles overlap. */
export const ARROW_HANDLE_ORDER: readonly ArrowHandle[] = ['sweep', 'barb', 'shaft', 'tip'];
export const ARROW_HANDLE_HIT_PX = 9;

const finite = (v: unknown, d: number) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export function readArrow(rec: unknown): ArrowParams | null {
  if (!rec || typeof rec !== 'object') return null;
  const r = rec as Record<string, unknown>;
  if (typeof r.length !== 'number') return null;
  return normalizeArrowParams({ length: finite(r.length, 0), shaftWidth: finite(r.shaftWidth, 0),
    headLength: finite(r.headLength, 0), headWidth: finite(r.headWidth, 0), headAngle: finite(r.headAngle, 0) });
}

export function normalizeArrowParams(a: ArrowParams): ArrowParams {
  const length = Math.max(0, a.length);
  const headWidth = Math.max(0, a.headWidth);
  return { length, headWidth, shaftWidth: clamp(a.shaftWidth, 0, headWidth),
    headLength: clamp(a.headLength, 0, length), headAngle: clamp(a.headAngle, -75, 75) };
}

/** Where the shaft meets the head. */
export function notchX(a: ArrowParams): number {
  const n = (a.length - a.headLength) + ((a.headWidth - a.shaftWidth) / 2) * Math.tan((a.headAngle * Math.PI) / 180);
  return clamp(n, 0, a.length);
}

export function arrowHandles(a: ArrowParams): Record<ArrowHandle, Point> {
  const n = notchX(a), s = a.shaftWidth / 2, w = a.headWidth / 2, b = a.length - a.headLength;
  return { tip: [a.length, 0], shaft: [n / 2, -s], barb: [b, -w], sweep: [n, -s] };
}

/** The handle under a screen point, given the frame-to-screen map. */
export function arrowHandleAt(a: ArrowParams, toScreen: (p: Point) => Point, screen: Point): ArrowHandle | null {
  const h = arrowHandles(a);
  for (const name of ARROW_HANDLE_ORDER) {
    const q = toScreen(h[name]);
    if (Math.abs(q[0] - screen[0]) <= ARROW_HANDLE_HIT_PX && Math.abs(q[1] - screen[1]) <= ARROW_HANDLE_HIT_PX) return name;
  }
  return null;
}

/** The arrow after dragging a handle to a point of its frame; null when nothing changes. */
export function dragArrowHandle(a: ArrowParams, handle: ArrowHandle, p: Point): ArrowParams | null {
  const next = { ...a };
  switch (handle) {
    case 'tip': next.length = Math.max(1, p[0]); break;
    case 'shaft': next.shaftWidth = 2 * Math.abs(p[1]); break;
    case 'barb':
      next.headLength = a.length - p[0];
      next.headWidth = Math.max(a.shaftWidth, 2 * Math.abs(p[1]));
      break;
    case 'sweep': {
      if (!(a.headWidth - a.shaftWidth > 1e-9)) return null;
      next.headAngle = (Math.atan2(p[0] - (a.length - a.headLength), (a.headWidth - a.shaftWidth) / 2) * 180) / Math.PI;
      break;
    }
  }
  return normalizeArrowParams(next);
}

export const ARROW_HINTS: Record<ArrowHandle | 'none', string> = {
  tip: "Drag to set the arrow's length",
  shaft: 'Drag to set the shaft width',
  barb: "Drag to set the head's length and width",
  sweep: 'Drag along the shaft to sweep the barbs',
  none: 'Drag the tip for length · the shaft edge for width · the barb for the head · the notch for its sweep · exact values are in the Inspector',
};
