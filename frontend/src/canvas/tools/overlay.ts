// What the drawing tools draw over the frame: the shape being dragged, the
// marker's stroke and brush, the knife line, the crop box, arrow handles, the node
// overlay, the pen's rubber band, the 15 degree angle guide, weed lines and
// the 3-D view's pivot and axis gizmo.
import type { Affine, Point } from '../../engine/records';
import { apply } from '../matrix';
import { type CanvasRuntime, selectionOf } from '../runtime';
import { arrowHandles, ARROW_HANDLE_ORDER, readArrow } from './arrow';
import { type AngleGuide, readNodes, transformOf } from './nodes';
import { drawMarks, MarkLayer, type MarkSetup } from './nodeMarks';
import type { Box } from '../extent';
import { readCrop } from './crop';
import { drawProfileStops } from './profile';
import { drawCornerDots } from './roundTool';
import { drawShadowHandle } from './shadowHandle';
import { drawGizmo, drawPivot, gizmoCenter } from './gizmo';
import { drawWeedLines } from './weedTool';
import { dragBox, isClick } from './shapes';
import { handlePoints } from '../transforms';
import { isToolDrag, toolState } from './toolState';

type Ctx = CanvasRenderingContext2D;

/**
 * `layered`: a frame from the kept pictures, which may lay the node marks on
 * from theirs; a box: such a frame painting only that region again (device pixels).
 */
export function drawToolOverlay(ctx: Ctx, rt: CanvasRuntime, dpr: number, layered: boolean | Box = false): void {
  const state = rt.store.getState();
  const toScreen = (p: Point): Point => [p[0] * rt.view.scale + rt.view.tx, p[1] * rt.view.scale + rt.view.ty];
  ctx.save();
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  const drag = isToolDrag(rt.drag) ? rt.drag : null;
  if (drag?.mode === 'create' && !isClick(drag.start, drag.current)) drawCreate(ctx, drag, toScreen);
  if (drag?.mode === 'stroke') {
    const d = state.markerDiameter * rt.view.scale;
    ctx.strokeStyle = drag.tool === 'marker' ? 'rgba(0,0,0,0.85)' : 'rgba(230,90,90,0.45)';
    ctx.lineWidth = Math.max(1, d);
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    ctx.beginPath();
    drag.points.forEach((q, i) => { const s = toScreen(q); if (i) ctx.lineTo(s[0], s[1]); else ctx.moveTo(s[0], s[1]); });
    if (drag.points.length === 1) { const s = toScreen(drag.points[0]); ctx.lineTo(s[0] + 0.01, s[1]); }
    ctx.stroke();
  }
  if (drag?.mode === 'knife') drawKnife(ctx, drag.startScreen, drag.endScreen);
  if ((state.tool === 'marker' || state.tool === 'eraser') && rt.pointer) {
    // The brush outline: the marker's size in ink grey, the eraser's in its red.
    ctx.strokeStyle = state.tool === 'marker' ? 'rgba(20,20,20,0.7)' : 'rgba(230,90,90,0.9)';
    ctx.lineWidth = 1;
    ctx.setLineDash([3, 3]);
    ctx.beginPath();
    ctx.arc(rt.pointer[0], rt.pointer[1], Math.max(1, (state.markerDiameter * rt.view.scale) / 2), 0, Math.PI * 2);
    ctx.stroke();
    ctx.setLineDash([]);
  }
  if (state.tool === 'select' && !rt.drag) drawArrowHandles(ctx, rt, toScreen);
  if (drag?.mode === 'arrow-handle') drawArrowHandles(ctx, rt, toScreen);
  if (state.tool === 'node' && state.selectedId !== null) drawNodes(ctx, rt, state.selectedId, false, dpr, layered);
  if (state.tool === 'pen') drawPen(ctx, rt, toScreen, dpr, layered);
  if (state.tool === 'profile') drawProfileStops(ctx, rt);
  drawShadowHandle(ctx, rt);
  drawCornerDots(ctx, rt);
  const crop = state.tool === 'crop' ? readCrop(state.cropRect) : null;
  if (crop) drawCropBox(ctx, toScreen([crop.x0, crop.y0]), toScreen([crop.x1, crop.y1]), rt.size);
  drawWeedLines(ctx, rt);
  const ts = toolState(rt);
  if (ts.guide) drawGuide(ctx, ts.guide, toScreen, rt.size);
  if (rt.store.show3d) {
    const pivot = rt.store.editor.cameraPivot();
    if (pivot.length >= 2) drawPivot(ctx, toScreen([pivot[0], pivot[1]]), rt.store.hasPinnedPivot);
    const v = state.projects[state.activeProject].view;
    drawGizmo(ctx, gizmoCenter(rt.view, rt.size), v.camTilt, v.camTurn);
  }
  ctx.restore();
}

function drawKnife(ctx: Ctx, a: Point, b: Point): void {
  ctx.strokeStyle = '#e11d48';
  ctx.lineWidth = 1;
  ctx.setLineDash([5, 3]);
  ctx.beginPath();
  ctx.moveTo(a[0], a[1]);
  ctx.lineTo(b[0], b[1]);
  ctx.stroke();
  ctx.setLineDash([]);
  // Dots at both ends show where the cut starts and stops, even over a gap in the dashes.
  ctx.fillStyle = '#e11d48';
  for (const q of [a, b]) {
    ctx.beginPath();
    ctx.arc(q[0], q[1], 2.5, 0, Math.PI * 2);
    ctx.fill();
  }
}

/** The crop box: what will be cut away is shaded, the box dashed, its handles filled. */
function drawCropBox(ctx: Ctx, a: Point, z: Point, size: { w: number; h: number }): void {
  const x0 = Math.min(a[0], z[0]), y0 = Math.min(a[1], z[1]);
  const w = Math.abs(z[0] - a[0]), h = Math.abs(z[1] - a[1]);
  ctx.fillStyle = 'rgba(24,24,27,0.45)';
  ctx.beginPath();
  ctx.rect(0, 0, size.w, size.h);
  ctx.rect(x0, y0, w, h);
  ctx.fill('evenodd');
  ctx.strokeStyle = '#a1a1aa';
  ctx.lineWidth = 1;
  ctx.setLineDash([5, 3]);
  ctx.strokeRect(x0, y0, w, h);
  ctx.setLineDash([]);
  ctx.fillStyle = '#d4d4d8';
  for (const [, q] of handlePoints([x0, y0, x0 + w, y0 + h])) {
    ctx.fillRect(q[0] - 3.5, q[1] - 3.5, 7, 7);
    ctx.strokeRect(q[0] - 3.5, q[1] - 3.5, 7, 7);
  }
}

function drawCreate(ctx: Ctx, drag: { tool: string; start: Point; current: Point; alt: boolean; shift: boolean },
  toScreen: (p: Point) => Point): void {
  ctx.strokeStyle = '#2f7bff';
  ctx.lineWidth = 1;
  ctx.setLineDash([5, 3]);
  ctx.beginPath();
  const { tool, start: s, current: c } = drag;
  if (tool === 'line' || tool === 'arrow') {
    const from = toScreen(drag.alt ? [2 * s[0] - c[0], 2 * s[1] - c[1]] : s), to = toScreen(c);
    ctx.moveTo(from[0], from[1]);
    ctx.lineTo(to[0], to[1]);
  } else if (tool === 'polygon' || tool === 'star') {
    const cs = toScreen(s), r = Math.hypot(toScreen(c)[0] - cs[0], toScreen(c)[1] - cs[1]);
    ctx.arc(cs[0], cs[1], r, 0, Math.PI * 2);
  } else {
    const b = dragBox(tool, s, c, drag.alt);
    const a = toScreen([b[0], b[1]]), z = toScreen([b[2], b[3]]);
    if (tool === 'ellipse' || tool === 'circle') {
      ctx.ellipse((a[0] + z[0]) / 2, (a[1] + z[1]) / 2, (z[0] - a[0]) / 2, (z[1] - a[1]) / 2, 0, 0, Math.PI * 2);
    } else ctx.rect(a[0], a[1], z[0] - a[0], z[1] - a[1]);
  }
  ctx.stroke();
  ctx.setLineDash([]);
}

function drawArrowHandles(ctx: Ctx, rt: CanvasRuntime, toScreen: (p: Point) => Point): void {
  const ids = selectionOf(rt.store);
  if (ids.length !== 1) return;
  const params = readArrow(rt.store.editor.objectArrow(ids[0]));
  if (!params) return;
  const m = transformOf(rt.store.editor, ids[0]);
  const h = arrowHandles(params);
  const hover = toolState(rt).hoverArrow;
  for (const name of [...ARROW_HANDLE_ORDER].reverse()) {
    const q = toScreen(apply(m, h[name]));
    const on = name === hover;
    ctx.fillStyle = on ? '#ffffff' : '#f59e0b';
    ctx.strokeStyle = on ? '#f59e0b' : '#ffffff';
    ctx.lineWidth = 1;
    ctx.fillRect(q[0] - 3.5, q[1] - 3.5, 7, 7);
    ctx.strokeRect(q[0] - 3.5, q[1] - 3.5, 7, 7);
  }
}

const markLayers = new WeakMap<CanvasRuntime, MarkLayer>();
const NONE: readonly unknown[] = [];
const serials = new WeakMap<object, number>();
let nextSerial = 0;

/** A number per object, for keys that must tell one list from another without reading it. */
export function serialOf(o: object): number {
  let n = serials.get(o);
  if (n === undefined) {
    n = ++nextSerial;
    serials.set(o, n);
  }
  return n;
}

/** The marks' setup for one object and the key of its kept picture. */
function markSetup(rt: CanvasRuntime, id: number, pen: boolean): { setup: MarkSetup; key: string } {
  const editor = rt.store.editor;
  const { scale, tx, ty } = rt.view;
  const [ma, mb, mc, md, me, mf] = transformOf(editor, id);
  // The object's transform and the view in one map, applied without making points.
  const map: Affine = [ma * scale, mb * scale, mc * scale, md * scale, me * scale + tx, mf * scale + ty];
  const selected = rt.store.getState().nodeSelIds;
  const picked = new Map<number, Set<number>>();
  if (!pen) for (const n of selected) {
    if (!picked.has(n.si)) picked.set(n.si, new Set());
    picked.get(n.si)!.add(n.ai);
  }
  const key = [id, pen, ...map, rt.size.w, rt.size.h].join('|');
  return { setup: { map, size: rt.size, picked, pen, selected: pen ? NONE : selected }, key };
}

function markLayer(rt: CanvasRuntime): MarkLayer {
  let layer = markLayers.get(rt);
  if (!layer) {
    layer = new MarkLayer();
    markLayers.set(rt, layer);
  }
  return layer;
}

/**
 * Anchors and handles of one object. A layered frame lays them on from the
 * kept picture (mended where a drag moved anchors); a whole repaint draws
 * them afresh.
 */
function drawNodes(ctx: Ctx, rt: CanvasRuntime, id: number, pen: boolean, dpr: number, layered: boolean | Box): void {
  const nodes = readNodes(rt.store.editor, id);
  const { setup, key } = markSetup(rt, id, pen);
  if (layered) markLayer(rt).draw(ctx, nodes, setup, dpr, key, layered === true ? null : layered);
  else drawMarks(ctx, nodes, setup, dpr);
}

/**
 * Brings the node tool's kept marks up to date before a frame that mends
 * the canvas in place: the region they changed in (device pixels), null
 * when they did not (or none are shown), 'whole' when the frame must be
 * drawn whole.
 */
export function updateNodeMarks(rt: CanvasRuntime, dpr: number): Box | null | 'whole' {
  const state = rt.store.getState();
  if (state.tool === 'pen') return 'whole';
  if (state.tool !== 'node' || state.selectedId === null) return null;
  const nodes = readNodes(rt.store.editor, state.selectedId);
  const { setup, key } = markSetup(rt, state.selectedId, false);
  return markLayer(rt).update(nodes, setup, dpr, key);
}

/**
 * What the tool overlay shows besides the node marks, as a text that
 * changes whenever it may: a frame whose overlay kept it may paint the
 * canvas again only where the drawing changed.
 */
export function toolOverlayKey(rt: CanvasRuntime): string {
  const ts = toolState(rt);
  const state = rt.store.getState();
  const shadow = state.selectedId !== null ? Array.from(rt.store.editor.shadowHandle(state.selectedId) ?? []) : [];
  return JSON.stringify([serialOf(state), rt.pointer && state.tool === 'marker' ? rt.pointer : null,
    rt.pointer && state.tool === 'eraser' ? rt.pointer : null, ts.guide, ts.penTarget, ts.pen, ts.hoverArrow, shadow,
    rt.drag?.mode ?? null, rt.store.show3d]);
}

function drawPen(ctx: Ctx, rt: CanvasRuntime, toScreen: (p: Point) => Point, dpr: number, layered: boolean | Box): void {
  const ts = toolState(rt);
  if (!ts.pen) return;
  drawNodes(ctx, rt, ts.pen.id, true, dpr, layered);
  const editor = rt.store.editor;
  const sp = readNodes(editor, ts.pen.id)[ts.pen.si];
  if (!sp || !sp.anchors.length) return;
  const m = transformOf(editor, ts.pen.id);
  const last = sp.anchors[sp.anchors.length - 1];
  const target = ts.penTarget;
  if (target) {
    const from = toScreen(apply(m, last.handleOut ?? last.point)), to = toScreen(target);
    ctx.strokeStyle = '#8ab4ff';
    ctx.setLineDash([4, 3]);
    ctx.beginPath();
    ctx.moveTo(from[0], from[1]);
    ctx.lineTo(to[0], to[1]);
    ctx.stroke();
    ctx.setLineDash([]);
  }
  if (sp.anchors.length >= 2 && rt.pointer) {
    const first = toScreen(apply(m, sp.anchors[0].point));
    if (Math.hypot(first[0] - rt.pointer[0], first[1] - rt.pointer[1]) <= 7) {
      ctx.strokeStyle = '#2f7bff';
      ctx.beginPath();
      ctx.arc(first[0], first[1], 6, 0, Math.PI * 2);
      ctx.stroke();
    }
  }
}

function drawGuide(ctx: Ctx, g: AngleGuide, toScreen: (p: Point) => Point, size: { w: number; h: number }): void {
  const a = toScreen(g.from), b = toScreen(g.to);
  const dx = b[0] - a[0], dy = b[1] - a[1];
  const len = Math.hypot(dx, dy);
  const reach = Math.hypot(size.w, size.h) * 2;
  ctx.strokeStyle = '#2f7bff';
  ctx.lineWidth = 1;
  ctx.setLineDash([5, 3]);
  if (len > 0) {
    ctx.beginPath();
    ctx.moveTo(a[0] - (dx / len) * reach, a[1] - (dy / len) * reach);
    ctx.lineTo(a[0] + (dx / len) * reach, a[1] + (dy / len) * reach);
    ctx.stroke();
  }
  ctx.setLineDash([]);
  ctx.fillStyle = '#2f7bff';
  ctx.beginPath();
  ctx.arc(a[0], a[1], 3.5, 0, Math.PI * 2);
  ctx.fill();
  const text = `${g.deg}°`;
  ctx.font = '11px sans-serif';
  const tw = ctx.measureText(text).width;
  const x = b[0] + 14, y = b[1] - 14;
  ctx.fillStyle = '#000000aa';
  ctx.fillRect(x - 3, y - 11, tw + 6, 15);
  ctx.fillStyle = '#ffffff';
  ctx.fillText(text, x, y);
}

