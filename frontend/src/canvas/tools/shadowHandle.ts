// The shadow handle: shown for the primary object's shadow with any tool,
// dragged with the select and node tools to shape the shadow.
import type { Point } from '../../engine/records';
import type { CanvasRuntime } from '../runtime';
import { snapFor } from '../runtime';
import { toWorld } from '../view';

const HIT_PX = 8;
const RADIUS = 5;
const NO_COLOR = 'rgba(17,24,39,0.9)';

export interface ShadowHandleDrag { mode: 'shadow-handle'; id: number; changed: boolean }

function handleOf(rt: CanvasRuntime): { id: number; at: Point } | null {
  const id = rt.store.getState().selectedId;
  if (id === null) return null;
  const h = rt.store.editor.shadowHandle(id);
  return h && h.length >= 2 && Number.isFinite(h[0]) && Number.isFinite(h[1]) ? { id, at: [h[0], h[1]] } : null;
}

const toScreen = (rt: CanvasRuntime, p: Point): Point => [p[0] * rt.view.scale + rt.view.tx, p[1] * rt.view.scale + rt.view.ty];

/** A press on the handle starts its drag; false otherwise. */
export function pressShadowHandle(rt: CanvasRuntime, screen: Point): boolean {
  const h = handleOf(rt);
  if (!h) return false;
  const s = toScreen(rt, h.at);
  if (Math.hypot(s[0] - screen[0], s[1] - screen[1]) > HIT_PX) return false;
  rt.drag = { mode: 'shadow-handle', id: h.id, changed: false };
  return true;
}

export function moveShadowHandle(rt: CanvasRuntime, drag: ShadowHandleDrag, screen: Point): void {
  const world = toWorld(rt.view, screen);
  const p = snapFor(rt, world[0], world[1], drag.id).point;
  if (rt.store.editor.setShadowFromHandle(drag.id, p[0], p[1])) drag.changed = true;
  rt.redraw();
}

export function releaseShadowHandle(rt: CanvasRuntime, drag: ShadowHandleDrag): void {
  if (drag.changed) rt.store.bump();
  else rt.redraw();
}

export function drawShadowHandle(ctx: CanvasRenderingContext2D, rt: CanvasRuntime): void {
  const h = handleOf(rt);
  if (!h) return;
  const editor = rt.store.editor;
  const b = editor.objectBounds(h.id);
  const s = toScreen(rt, h.at);
  if (b && b.length === 4) {
    const c = toScreen(rt, [(b[0] + b[2]) / 2, (b[1] + b[3]) / 2]);
    ctx.strokeStyle = 'rgba(255,255,255,0.35)';
    ctx.lineWidth = 1;
    ctx.setLineDash([3, 3]);
    ctx.beginPath();
    ctx.moveTo(c[0], c[1]);
    ctx.lineTo(s[0], s[1]);
    ctx.stroke();
    ctx.setLineDash([]);
  }
  const color = editor.objectShadow(h.id)?.color;
  ctx.fillStyle = typeof color === 'string' ? color : NO_COLOR;
  ctx.strokeStyle = '#ffffff';
  ctx.lineWidth = 1.5;
  ctx.beginPath();
  ctx.arc(s[0], s[1], RADIUS, 0, Math.PI * 2);
  ctx.fill();
  ctx.stroke();
}
