// The canvas's axis gizmo and pivot mark while the 3-D view is on: where
// the axes project, what a press on it does, and how it is drawn.
import type { Point } from '../../engine/records';
import type { ViewTransform } from '../view';

export const GIZMO_RADIUS = 30;
export const GIZMO_OFFSET = 44;
export const GIZMO_INSET = 38;
export const AXIS_HIT_PX = 11;
export const GIZMO_HIT_PX = 41;

export interface GizmoAxis {
  name: 'X' | 'Y' | 'Z';
  color: string;
  /** The axis end on screen. */
  end: Point;
  depth: number;
}

const AXES = [
  { name: 'X', v: [1, 0, 0], color: '#e5484d' },
  { name: 'Y', v: [0, 1, 0], color: '#46a758' },
  { name: 'Z', v: [0, 0, 1], color: '#3b82f6' },
] as const;

/** The camera each axis end looks along: tilt and turn in degrees. */
export const AXIS_VIEWS: Record<GizmoAxis['name'], { tilt: number; turn: number }> = {
  X: { tilt: 0, turn: -90 }, Y: { tilt: 90, turn: 0 }, Z: { tilt: 0, turn: 0 },
};

const clamp = (v: number, lo: number, hi: number) => (hi < lo ? (lo + hi) / 2 : Math.min(hi, Math.max(lo, v)));

/** 44 px right of and below the artboard's screen origin, kept 38 px inside the viewport. */
export function gizmoCenter(view: ViewTransform, size: { w: number; h: number }): Point {
  return [clamp(view.tx + GIZMO_OFFSET, GIZMO_INSET, size.w - GIZMO_INSET),
    clamp(view.ty + GIZMO_OFFSET, GIZMO_INSET, size.h - GIZMO_INSET)];
}

/** The axes tilted about the screen x axis, then turned; farthest first, the drawing order. */
export function gizmoAxes(center: Point, tilt: number, turn: number): GizmoAxis[] {
  const t = (tilt * Math.PI) / 180, u = (turn * Math.PI) / 180;
  const axes = AXES.map(({ name, v, color }) => {
    const [vx, vy, vz] = v;
    const x = Math.cos(u) * vx + Math.sin(u) * Math.sin(t) * vy + Math.sin(u) * Math.cos(t) * vz;
    const y = -(Math.cos(t) * vy - Math.sin(t) * vz);
    const depth = -Math.sin(u) * vx + Math.cos(u) * Math.sin(t) * vy + Math.cos(u) * Math.cos(t) * vz;
    return { name, color, end: [center[0] + GIZMO_RADIUS * x, center[1] + GIZMO_RADIUS * y] as Point, depth };
  });
  return axes.sort((a, b) => a.depth - b.depth);
}

export type GizmoPress = { kind: 'axis'; tilt: number; turn: number } | { kind: 'orbit' } | null;

/** A press within 11 px of an axis end (the nearest wins) views along it; elsewhere within 41 px it orbits. */
export function gizmoPressAt(center: Point, tilt: number, turn: number, screen: Point): GizmoPress {
  let best: GizmoAxis | null = null;
  let bestDist = AXIS_HIT_PX;
  for (const a of gizmoAxes(center, tilt, turn)) {
    const d = Math.hypot(a.end[0] - screen[0], a.end[1] - screen[1]);
    // Farthest first: on a tie the axis drawn on top wins.
    if (d <= bestDist) { best = a; bestDist = d; }
  }
  if (best) return { kind: 'axis', ...AXIS_VIEWS[best.name] };
  if (Math.hypot(center[0] - screen[0], center[1] - screen[1]) <= GIZMO_HIT_PX) return { kind: 'orbit' };
  return null;
}

export function drawGizmo(ctx: CanvasRenderingContext2D, center: Point, tilt: number, turn: number): void {
  const [cx, cy] = center;
  ctx.save();
  ctx.setLineDash([]);
  ctx.fillStyle = 'rgba(17,24,39,0.55)';
  ctx.strokeStyle = 'rgba(255,255,255,0.25)';
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.arc(cx, cy, GIZMO_RADIUS, 0, Math.PI * 2);
  ctx.fill();
  ctx.stroke();
  ctx.font = 'bold 9px sans-serif';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  for (const a of gizmoAxes(center, tilt, turn)) {
    const away = a.depth < 0;
    ctx.globalAlpha = away ? 0.4 : 1;
    ctx.strokeStyle = a.color;
    ctx.lineWidth = 2;
    ctx.beginPath();
    ctx.moveTo(cx, cy);
    ctx.lineTo(a.end[0], a.end[1]);
    ctx.stroke();
    ctx.fillStyle = away ? 'rgba(17,24,39,0.9)' : a.color;
    ctx.beginPath();
    ctx.arc(a.end[0], a.end[1], 6, 0, Math.PI * 2);
    ctx.fill();
    if (away) ctx.stroke();
    ctx.fillStyle = away ? a.color : '#ffffff';
    ctx.fillText(a.name, a.end[0], a.end[1] + 0.5);
  }
  ctx.restore();
}

/** The point the 3-D view turns about: amber when pinned, else a faint blue. */
export function drawPivot(ctx: CanvasRenderingContext2D, at: Point, pinned: boolean): void {
  const [x, y] = at;
  ctx.save();
  ctx.setLineDash([]);
  ctx.strokeStyle = pinned ? '#f5a524' : 'rgba(47,123,255,0.6)';
  ctx.lineWidth = 1.5;
  ctx.beginPath();
  ctx.arc(x, y, 7, 0, Math.PI * 2);
  ctx.moveTo(x - 11, y);
  ctx.lineTo(x + 11, y);
  ctx.moveTo(x, y - 11);
  ctx.lineTo(x, y + 11);
  ctx.stroke();
  ctx.restore();
}
