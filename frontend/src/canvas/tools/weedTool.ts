// Weed lines on the canvas while a weed-line session is set: a press on a
// line drags it along its axis, a press on the box's edge pulls out a new
// one, a line released outside the box is gone. Nothing reaches the
// document before Enter.
import type { Point } from '../../engine/records';
import { applyWeedLines, type Axis, axisRange, type Rect, type WeedLine } from '../../panels/weedLines/weedLines';
import type { WeedSession } from '../../store/state';
import { type CanvasRuntime, snapFor } from '../runtime';
import { toWorld } from '../view';

export const WEED_HIT_PX = 6;

export interface WeedDrag { mode: 'weed-line'; id: number; axis: Axis }

export type WeedPress = { kind: 'line'; id: number; axis: Axis } | { kind: 'new'; axis: Axis } | null;

type ToScreen = (p: Point) => Point;

/**
 * What a press at a screen point takes: the nearest line within 6 px (and
 * within the box's extent plus 6 px), else the top or bottom edge (a new
 * horizontal line), else the left or right edge (a new vertical one).
 */
export function weedPressAt(rect: Rect, lines: readonly WeedLine[], screen: Point, toScreen: ToScreen): WeedPress {
  const [x0, y0] = toScreen([rect[0], rect[1]]);
  const [x1, y1] = toScreen([rect[2], rect[3]]);
  const [sx, sy] = screen;
  const inX = sx >= Math.min(x0, x1) - WEED_HIT_PX && sx <= Math.max(x0, x1) + WEED_HIT_PX;
  const inY = sy >= Math.min(y0, y1) - WEED_HIT_PX && sy <= Math.max(y0, y1) + WEED_HIT_PX;
  let best: WeedPress = null;
  let bestDist = WEED_HIT_PX;
  for (const l of lines) {
    const at = toScreen(l.axis === 'h' ? [rect[0], l.pos] : [l.pos, rect[1]]);
    const dist = l.axis === 'h' ? Math.abs(sy - at[1]) : Math.abs(sx - at[0]);
    if (dist <= bestDist && (l.axis === 'h' ? inX : inY)) {
      best = { kind: 'line', id: l.id, axis: l.axis };
      bestDist = dist;
    }
  }
  if (best) return best;
  if (inX && (Math.abs(sy - y0) <= WEED_HIT_PX || Math.abs(sy - y1) <= WEED_HIT_PX)) return { kind: 'new', axis: 'h' };
  if (inY && (Math.abs(sx - x0) <= WEED_HIT_PX || Math.abs(sx - x1) <= WEED_HIT_PX)) return { kind: 'new', axis: 'v' };
  return null;
}

const sessionOf = (rt: CanvasRuntime) => rt.store.getState().weedSession;
const linesOf = (s: WeedSession) => s.lines as WeedLine[];
const toScreenOf = (rt: CanvasRuntime): ToScreen => (p) =>
  [p[0] * rt.view.scale + rt.view.tx, p[1] * rt.view.scale + rt.view.ty];

/** A left press while the session is set: it is always the session's (a miss clears the line selection). */
export function pressWeed(rt: CanvasRuntime, screen: Point): WeedDrag | null {
  const { store } = rt;
  const s = sessionOf(rt);
  if (!s) return null;
  const lines = linesOf(s);
  const hit = weedPressAt(s.rect, lines, screen, toScreenOf(rt));
  if (!hit) {
    if (s.selected !== null) store.setWeedSession({ ...s, selected: null });
    return null;
  }
  if (hit.kind === 'line') {
    store.setWeedSession({ ...s, selected: hit.id });
    return { mode: 'weed-line', id: hit.id, axis: hit.axis };
  }
  const world = toWorld(rt.view, screen);
  const p = snapFor(rt, world[0], world[1]).point;
  const id = lines.reduce((m, l) => Math.max(m, l.id), 0) + 1;
  const line: WeedLine = { id, axis: hit.axis, pos: hit.axis === 'h' ? p[1] : p[0] };
  store.setWeedSession({ ...s, lines: [...lines, line], selected: id });
  return { mode: 'weed-line', id, axis: hit.axis };
}

/** The dragged line follows the snapped pointer along its axis. */
export function moveWeed(rt: CanvasRuntime, drag: WeedDrag, screen: Point): void {
  const s = sessionOf(rt);
  if (!s) return;
  const world = toWorld(rt.view, screen);
  const p = snapFor(rt, world[0], world[1]).point;
  const pos = drag.axis === 'h' ? p[1] : p[0];
  rt.store.setWeedSession({ ...s, lines: linesOf(s).map((l) => (l.id === drag.id ? { ...l, pos } : l)) });
}

/** A line let go outside the box is removed. */
export function releaseWeed(rt: CanvasRuntime, drag: WeedDrag): void {
  const s = sessionOf(rt);
  if (!s) return;
  const line = linesOf(s).find((l) => l.id === drag.id);
  if (!line) return;
  const [lo, hi] = axisRange(s.rect, line.axis);
  if (line.pos >= lo && line.pos <= hi) return;
  rt.store.setWeedSession({ ...s, lines: linesOf(s).filter((l) => l.id !== drag.id),
    selected: s.selected === drag.id ? null : s.selected });
}

/** Enter applies, Escape cancels, Delete and Backspace remove the selected line; true when one acted. */
export function weedKey(rt: CanvasRuntime, key: string): boolean {
  const { store } = rt;
  const s = sessionOf(rt);
  if (!s) return false;
  if (key === 'Enter') { applyWeedLines(store); return true; }
  if (key === 'Escape') { store.endWeedLines(); return true; }
  if ((key === 'Delete' || key === 'Backspace') && s.selected !== null) {
    store.setWeedSession({ ...s, lines: linesOf(s).filter((l) => l.id !== s.selected), selected: null });
    return true;
  }
  return false;
}

/** The resize cursor over a line or the box's edge, else nothing. */
export function weedCursor(rt: CanvasRuntime, screen: Point): string | null {
  const s = sessionOf(rt);
  if (!s) return null;
  const hit = weedPressAt(s.rect, linesOf(s), screen, toScreenOf(rt));
  if (!hit) return null;
  return hit.axis === 'h' ? 'ns-resize' : 'ew-resize';
}

/**
 * The box dashed; lines inside as the engine's cut segments (thicker when
 * selected, squares at the segment ends); lines outside dashed red across
 * the box, to show they will go.
 */
export function drawWeedLines(ctx: CanvasRenderingContext2D, rt: CanvasRuntime): void {
  const s = sessionOf(rt);
  if (!s) return;
  const toScreen = toScreenOf(rt);
  const [x0, y0] = toScreen([s.rect[0], s.rect[1]]);
  const [x1, y1] = toScreen([s.rect[2], s.rect[3]]);
  ctx.lineWidth = 1;
  ctx.strokeStyle = '#f97316';
  ctx.setLineDash([4, 3]);
  ctx.strokeRect(x0, y0, x1 - x0, y1 - y0);
  for (const l of linesOf(s)) {
    const [lo, hi] = axisRange(s.rect, l.axis);
    const horizontal = l.axis === 'h';
    if (l.pos < lo || l.pos > hi) {
      const a = toScreen(horizontal ? [s.rect[0], l.pos] : [l.pos, s.rect[1]]);
      const b = toScreen(horizontal ? [s.rect[2], l.pos] : [l.pos, s.rect[3]]);
      ctx.strokeStyle = '#e11d48';
      ctx.lineWidth = 1;
      ctx.setLineDash([3, 3]);
      ctx.beginPath();
      ctx.moveTo(a[0], a[1]);
      ctx.lineTo(b[0], b[1]);
      ctx.stroke();
      continue;
    }
    ctx.setLineDash([]);
    ctx.strokeStyle = '#f97316';
    ctx.fillStyle = '#f97316';
    ctx.lineWidth = l.id === s.selected ? 2.5 : 1.5;
    const seg = rt.store.editor.weedLineSegments(horizontal, l.pos);
    for (let i = 0; i + 3 < seg.length; i += 4) {
      const a = toScreen([seg[i], seg[i + 1]]), b = toScreen([seg[i + 2], seg[i + 3]]);
      ctx.beginPath();
      ctx.moveTo(a[0], a[1]);
      ctx.lineTo(b[0], b[1]);
      ctx.stroke();
      ctx.fillRect(a[0] - 2, a[1] - 2, 4, 4);
      ctx.fillRect(b[0] - 2, b[1] - 2, 4, 4);
    }
  }
  ctx.setLineDash([]);
}
