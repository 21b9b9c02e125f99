// Presses, moves, releases and keys of the drawing tools, the node tool and
// the pen. The canvas's dispatch hands them every press of a tool other
// than select, and the select tool's presses on an arrow's handles.
import type { Point } from '../../engine/records';
import { PX_PER_IN, PX_PER_MM } from '../../store/units';
import { apply, invert, multiply } from '../matrix';
import { type CanvasRuntime, selectionOf, snapFor } from '../runtime';
import { toWorld } from '../view';
import { arrowHandleAt, dragArrowHandle, readArrow } from './arrow';
import {
  anchorsInBox, angleGuide, deletionOrder, keepMovedAnchors, keepMovedHandle, nearestGuide, neighbours, nodeAt, PEN_CLOSE_PX, readNodes,
  segmentAt,
  transformOf,
} from './nodes';
import { applyCrop, moveCrop, pressCrop, releaseCrop } from './crop';
import { moveProfile, pressProfile, profileKey, releaseProfile } from './profile';
import { moveShadowHandle, releaseShadowHandle } from './shadowHandle';
import { moveRound, pressRound } from './roundTool';
import { gizmoCenter, gizmoPressAt, GIZMO_HIT_PX } from './gizmo';
import { moveWeed, releaseWeed, weedKey } from './weedTool';
import { createShape, roundDirection } from './shapes';
import { isToolDrag, type ToolDrag, toolState } from './toolState';
import { SHAPE_TOOLS } from '../tools';
import { startNewText } from '../../text/session';
import { pickTextPath } from '../../text/canvasText';
import { holdWhileMoving, releaseHold } from './nodeDrag';

export interface ToolPointer {
  screen: Point;
  button: number;
  shift: boolean;
  alt: boolean;
  ctrl: boolean;
}

export const KNIFE_MIN_PX = 3;
export const STROKE_STEP_PX = 2;
export const ORBIT_DEG_PER_PX = 0.4;
const DRAG_PX = 3;

const toScreenOf = (rt: CanvasRuntime) => (p: Point): Point =>
  [p[0] * rt.view.scale + rt.view.tx, p[1] * rt.view.scale + rt.view.ty];

const travelled = (a: Point, b: Point) => Math.hypot(b[0] - a[0], b[1] - a[1]) >= DRAG_PX;

/** The arrow selected alone, with its parameters and the frame-to-world map. */
function selectedArrow(rt: CanvasRuntime) {
  const ids = selectionOf(rt.store);
  if (ids.length !== 1) return null;
  const params = readArrow(rt.store.editor.objectArrow(ids[0]));
  if (!params) return null;
  return { id: ids[0], params, m: transformOf(rt.store.editor, ids[0]) };
}

/** The arrow handle under a screen point (select tool), if any. */
export function arrowHandleUnder(rt: CanvasRuntime, screen: Point) {
  const a = selectedArrow(rt);
  if (!a) return null;
  const toScreen = toScreenOf(rt);
  return arrowHandleAt(a.params, (p) => toScreen(apply(a.m, p)), screen);
}

/** A select-tool press on an arrow handle starts its drag; false otherwise. */
export function pressArrowHandle(rt: CanvasRuntime, p: ToolPointer): boolean {
  const a = selectedArrow(rt);
  if (!a) return false;
  const toScreen = toScreenOf(rt);
  const handle = arrowHandleAt(a.params, (q) => toScreen(apply(a.m, q)), p.screen);
  if (!handle) return false;
  rt.drag = { mode: 'arrow-handle', id: a.id, handle, params: a.params, inverse: invert(a.m), changed: false };
  return true;
}

/** A press while a panel waits for a path: the request ends, and the object hit (if any) is the answer. */
export function pressPick(rt: CanvasRuntime, p: ToolPointer): void {
  const { store } = rt;
  const s = store.getState();
  const world = toWorld(rt.view, p.screen);
  const hit = store.editor.hitTest(world[0], world[1], 7 / rt.view.scale);
  if (s.pickArrayPath) {
    store.setPickArrayPath(false);
    if (hit !== undefined) store.setArrayPathId(hit);
  } else if (s.pickWarpPath) {
    store.setPickWarpPath(false);
    const session = s.warpSession as { id?: number } | null;
    if (hit !== undefined && session && hit !== session.id) store.setWarpSession({ ...session, pathId: hit });
  } else if (s.pickPathFor !== null) {
    pickTextPath(store, s.pickPathFor, s.pickPathPurpose, hit);
  }
}

/** The camera of the active project's view. */
function cameraOf(rt: CanvasRuntime): { tilt: number; turn: number } {
  const s = rt.store.getState();
  const v = s.projects[s.activeProject].view;
  return { tilt: v.camTilt, turn: v.camTurn };
}

/** With the 3-D view on, a press on the axis gizmo: an axis end views along it, the rest orbits. */
export function pressGizmo(rt: CanvasRuntime, screen: Point): boolean {
  const { store } = rt;
  if (!store.show3d) return false;
  const cam = cameraOf(rt);
  const hit = gizmoPressAt(gizmoCenter(rt.view, rt.size), cam.tilt, cam.turn, screen);
  if (!hit) return false;
  if (hit.kind === 'axis') store.setCamera(hit.tilt, hit.turn);
  else rt.drag = { mode: 'orbit', startScreen: screen, ...cam };
  return true;
}

/** True over the gizmo while the 3-D view is on (a double-click there looks straight on). */
export function onGizmo(rt: CanvasRuntime, screen: Point): boolean {
  if (!rt.store.show3d) return false;
  const c = gizmoCenter(rt.view, rt.size);
  return Math.hypot(c[0] - screen[0], c[1] - screen[1]) <= GIZMO_HIT_PX;
}

/** A press of any tool other than select; true when it started or consumed something. */
export function pressTool(rt: CanvasRuntime, p: ToolPointer): boolean {
  const { store } = rt;
  const state = store.getState();
  const tool = state.tool;
  const world = toWorld(rt.view, p.screen);
  if (SHAPE_TOOLS.has(tool)) {
    const s = snapFor(rt, world[0], world[1]).point;
    rt.drag = { mode: 'create', tool, start: s, current: s, alt: p.alt, shift: p.shift };
    return true;
  }
  switch (tool) {
    case 'marker':
    case 'eraser':
      rt.drag = { mode: 'stroke', tool, points: [world], lastScreen: p.screen };
      return true;
    case 'knife':
      rt.drag = { mode: 'knife', start: world, end: world, startScreen: p.screen, endScreen: p.screen };
      return true;
    case 'eyedropper':
      eyedrop(rt, world);
      return true;
    case 'node':
      return pressNode(rt, p, world);
    case 'pen':
      return pressPen(rt, p);
    case 'profile': {
      const drag = pressProfile(rt, p.screen);
      if (drag) rt.drag = drag;
      return true;
    }
    case 'crop':
      rt.drag = pressCrop(rt, p.screen);
      return true;
    case 'round':
      rt.drag = pressRound(rt, p.screen, p.shift);
      return true;
    case 'text':
      void startNewText(store, snapFor(rt, world[0], world[1]).point);
      return true;
    case 'orbit':
      rt.drag = { mode: 'orbit', startScreen: p.screen, ...cameraOf(rt) };
      return true;
  }
  return false;
}

function eyedrop(rt: CanvasRuntime, world: Point): void {
  const { store } = rt;
  const editor = store.editor;
  const source = editor.hitTest(world[0], world[1], 7 / rt.view.scale);
  if (source === undefined) return;
  const targets = selectionOf(store).filter((id) => id !== source);
  if (!targets.length) return;
  const item = editor.objectRenderItem(source) as { fill?: unknown; stroke?: { color?: unknown; width?: unknown } | null } | undefined;
  if (!item) return;
  const fill = typeof item.fill === 'string' ? cssToHex(item.fill) : null;
  const strokeColor = item.stroke && typeof item.stroke.color === 'string' ? cssToHex(item.stroke.color) : null;
  const strokeWidth = typeof item.stroke?.width === 'number' ? item.stroke.width : 0;
  for (const id of targets) {
    if (fill) editor.setFill(id, fill);
    else editor.clearFill(id);
    if (strokeColor) editor.setStroke(id, strokeColor, strokeWidth);
    else editor.clearStroke(id);
  }
  store.bump();
}

const hex2 = (n: number) => Math.round(Math.min(255, Math.max(0, n))).toString(16).padStart(2, '0');

/** "#rrggbb" for a CSS colour of the engine ("rgba(...)" or hex), with an alpha byte when it is under 1. */
export function cssToHex(css: string): string | null {
  const t = css.trim().toLowerCase();
  if (t === 'none' || t === 'transparent' || t === '') return null;
  if (/^#[0-9a-f]{6}([0-9a-f]{2})?$/.test(t)) return t;
  const m = /^rgba?\(([^)]*)\)$/.exec(t);
  if (!m) return null;
  const parts = m[1].split(',').map((v) => Number(v.trim()));
  if (parts.length < 3 || parts.slice(0, 3).some((v) => !Number.isFinite(v))) return null;
  const alpha = parts.length > 3 && Number.isFinite(parts[3]) ? parts[3] : 1;
  return `#${hex2(parts[0])}${hex2(parts[1])}${hex2(parts[2])}${alpha < 1 ? hex2(alpha * 255) : ''}`;
}

function pressNode(rt: CanvasRuntime, p: ToolPointer, world: Point): boolean {
  const { store } = rt;
  const editor = store.editor;
  const state = store.getState();
  const id = state.selectedId;
  // The object under the press matters only when no node is hit.
  const objectHit = () => editor.hitTest(world[0], world[1], 7 / rt.view.scale);
  if (id === null) {
    const hit = objectHit();
    if (hit !== undefined) store.setSelection([hit]);
    store.setNodeSelection([]);
    return true;
  }
  const nodes = readNodes(editor, id);
  const m = transformOf(editor, id);
  const node = nodeAt(nodes, multiply([rt.view.scale, 0, 0, rt.view.scale, rt.view.tx, rt.view.ty], m), p.screen, rt.size);
  if (node?.kind === 'handle') {
    const a = nodes[node.si].anchors[node.ai];
    const mirror = !!a.handleIn && !!a.handleOut && !p.alt;
    store.setNodeSel({ si: node.si, ai: node.ai });
    rt.drag = { mode: 'handle-move', id, ref: { si: node.si, ai: node.ai }, side: node.side, mirror };
    return true;
  }
  if (node) {
    const ref = { si: node.si, ai: node.ai };
    if (p.alt) {
      store.setNodeSel(ref);
      rt.drag = { mode: 'handle-pull', id, ref, startScreen: p.screen, started: false };
      return true;
    }
    const list = state.nodeSelIds;
    const selected = list.some((n) => n.si === ref.si && n.ai === ref.ai);
    let deselect = null;
    if (p.shift) {
      if (selected) deselect = ref;
      else store.setNodeSelection([...list, ref]);
    } else if (selected) {
      store.setNodeSelection([...list.filter((n) => n.si !== ref.si || n.ai !== ref.ai), ref]);
    } else {
      store.setNodeSelection([ref]);
    }
    const moved = store.getState().nodeSelIds;
    const starts = moved.map((r) => ({ ref: r, local: nodes[r.si]?.anchors[r.ai]?.point ?? [0, 0] as Point }));
    rt.drag = { mode: 'node-move', id, startScreen: p.screen, started: false, primary: ref, starts, deselect };
    return true;
  }
  const hit = objectHit();
  if (hit !== undefined && hit !== id) {
    store.setSelection([hit]);
    store.setNodeSelection([]);
    return true;
  }
  rt.drag = { mode: 'node-marquee', id, start: world, end: world, adding: p.shift };
  return true;
}

/** The pen's target point: the 15 degree guide from the last anchor with Shift, else the snapped pointer. */
function penTarget(rt: CanvasRuntime, world: Point, shift: boolean): Point {
  const ts = toolState(rt);
  const pen = ts.pen;
  ts.guide = null;
  if (pen && shift) {
    const sp = readNodes(rt.store.editor, pen.id)[pen.si];
    const last = sp?.anchors[sp.anchors.length - 1];
    if (last) {
      const m = transformOf(rt.store.editor, pen.id);
      const g = angleGuide(apply(m, last.point), world);
      ts.guide = g;
      return g.to;
    }
  }
  return snapFor(rt, world[0], world[1], pen?.id ?? null).point;
}

function pressPen(rt: CanvasRuntime, p: ToolPointer): boolean {
  const { store } = rt;
  const editor = store.editor;
  const ts = toolState(rt);
  const world = toWorld(rt.view, p.screen);
  const target = penTarget(rt, world, p.shift);
  if (!ts.pen) {
    const id = editor.createPath();
    if (!id) return true;
    const si = editor.pathStartSubpath(id, target[0], target[1]) ?? 0;
    ts.pen = { id, si };
    store.setSelection([id]);
    rt.drag = { mode: 'pen-drag', id, si, ai: 0, startScreen: p.screen, started: false };
    store.bump();
    return true;
  }
  const { id, si } = ts.pen;
  const sp = readNodes(editor, id)[si];
  const count = sp?.anchors.length ?? 0;
  if (count >= 2) {
    const first = toScreenOf(rt)(apply(transformOf(editor, id), sp.anchors[0].point));
    if (Math.hypot(first[0] - p.screen[0], first[1] - p.screen[1]) <= PEN_CLOSE_PX) {
      editor.pathCloseSubpath(id, si);
      finishPen(rt, false);
      return true;
    }
  }
  const local = apply(invert(transformOf(editor, id)), target);
  editor.pathAppendAnchor(id, si, local[0], local[1]);
  rt.drag = { mode: 'pen-drag', id, si, ai: count, startScreen: p.screen, started: false };
  store.bump();
  return true;
}

/** Ends the pen's path: fewer than two anchors leave nothing; otherwise the node tool takes over unless leaving. */
export function finishPen(rt: CanvasRuntime, leaving: boolean): void {
  const ts = toolState(rt);
  const pen = ts.pen;
  ts.pen = null;
  ts.penTarget = null;
  ts.guide = null;
  if (!pen) return;
  const { store } = rt;
  const sp = readNodes(store.editor, pen.id)[pen.si];
  if (!sp || sp.anchors.length < 2) {
    store.editor.removeObject(pen.id);
    store.setSelection([]);
  } else {
    store.setSelection([pen.id]);
    if (!leaving) store.setTool('node');
  }
  store.bump();
}

/** A pointer move during one of the tools' drags. */
export function moveTool(rt: CanvasRuntime, drag: ToolDrag, p: ToolPointer): void {
  const { store } = rt;
  const editor = store.editor;
  const world = toWorld(rt.view, p.screen);
  const ts = toolState(rt);
  switch (drag.mode) {
    case 'create':
      drag.current = snapFor(rt, world[0], world[1]).point;
      drag.alt = p.alt;
      drag.shift = p.shift;
      break;
    case 'profile':
      moveProfile(rt, drag, p.screen);
      break;
    case 'shadow-handle':
      moveShadowHandle(rt, drag, p.screen);
      break;
    case 'arrow-handle': {
      let local = apply(drag.inverse as never, world);
      if (drag.handle === 'tip' || drag.handle === 'barb') {
        const snapped = snapFor(rt, world[0], world[1], drag.id).point;
        local = apply(drag.inverse as never, snapped);
      }
      const next = dragArrowHandle(drag.params, drag.handle, local);
      if (next && editor.setObjectArrow(drag.id, next.length, next.shaftWidth, next.headLength, next.headWidth,
        next.headAngle)) {
        drag.changed = true;
        store.refresh();
      }
      break;
    }
    case 'stroke':
      if (p.shift) drag.points = [drag.points[0], world];
      else if (Math.hypot(p.screen[0] - drag.lastScreen[0], p.screen[1] - drag.lastScreen[1]) >= STROKE_STEP_PX) {
        drag.points.push(world);
        drag.lastScreen = p.screen;
      }
      break;
    case 'knife':
      drag.end = p.shift ? roundDirection(drag.start, world, 45) : world;
      drag.endScreen = toScreenOf(rt)(drag.end);
      break;
    case 'node-move': {
      if (!drag.started) {
        if (!travelled(drag.startScreen, p.screen)) return;
        drag.started = true;
      }
      const m = transformOf(editor, drag.id);
      const start = drag.starts.find((s) => s.ref.si === drag.primary.si && s.ref.ai === drag.primary.ai);
      if (!start) break;
      let target: Point;
      ts.guide = null;
      if (p.shift) {
        const nodes = readNodes(editor, drag.id);
        const from = neighbours(nodes, drag.primary, drag.starts.map((s) => s.ref))
          .map((r) => apply(m, nodes[r.si].anchors[r.ai].point));
        const g = nearestGuide(from.length ? from : [apply(m, start.local)], world)!;
        ts.guide = g;
        target = g.to;
      } else {
        target = snapFor(rt, world[0], world[1], drag.id).point;
      }
      const local = apply(invert(m), target);
      const dx = local[0] - start.local[0], dy = local[1] - start.local[1];
      const changes = editor.changeCount;
      const moved = drag.starts.map((s) => ({ si: s.ref.si, ai: s.ref.ai, x: s.local[0] + dx, y: s.local[1] + dy }));
      for (const q of moved) editor.moveAnchor(drag.id, q.si, q.ai, q.x, q.y);
      keepMovedAnchors(editor, drag.id, changes, moved);
      holdWhileMoving(rt);
      break;
    }
    case 'handle-move': {
      const m = transformOf(editor, drag.id);
      let target = world;
      ts.guide = null;
      if (p.shift) {
        const a = readNodes(editor, drag.id)[drag.ref.si]?.anchors[drag.ref.ai];
        if (a) { ts.guide = angleGuide(apply(m, a.point), world); target = ts.guide.to; }
      }
      const local = apply(invert(m), target);
      const changes = editor.changeCount;
      editor.moveHandle(drag.id, drag.ref.si, drag.ref.ai, drag.side, local[0], local[1], drag.mirror);
      keepMovedHandle(editor, drag.id, changes,
        { si: drag.ref.si, ai: drag.ref.ai, side: drag.side, x: local[0], y: local[1], mirror: drag.mirror });
      holdWhileMoving(rt);
      break;
    }
    case 'handle-pull':
    case 'pen-drag': {
      if (!drag.started) {
        if (!travelled(drag.startScreen, p.screen)) return;
        drag.started = true;
      }
      const m = transformOf(editor, drag.id);
      const ai = drag.mode === 'pen-drag' ? drag.ai : drag.ref.ai;
      const si = drag.mode === 'pen-drag' ? drag.si : drag.ref.si;
      let target = world;
      ts.guide = null;
      if (p.shift) {
        const a = readNodes(editor, drag.id)[si]?.anchors[ai];
        if (a) { ts.guide = angleGuide(apply(m, a.point), world); target = ts.guide.to; }
      }
      const local = apply(invert(m), target);
      const changes = editor.changeCount;
      editor.moveHandle(drag.id, si, ai, 'out', local[0], local[1], true);
      keepMovedHandle(editor, drag.id, changes, { si, ai, side: 'out', x: local[0], y: local[1], mirror: true });
      holdWhileMoving(rt);
      break;
    }
    case 'crop-draw':
    case 'crop-adjust':
      moveCrop(rt, drag, p.screen, p.shift);
      break;
    case 'round':
      moveRound(rt, drag, p.screen);
      break;
    case 'weed-line':
      moveWeed(rt, drag, p.screen);
      break;
    case 'orbit': {
      let dx = p.screen[0] - drag.startScreen[0], dy = p.screen[1] - drag.startScreen[1];
      if (p.shift) { if (Math.abs(dx) >= Math.abs(dy)) dy = 0; else dx = 0; }
      store.setCamera(drag.tilt + ORBIT_DEG_PER_PX * dy, drag.turn + ORBIT_DEG_PER_PX * dx);
      break;
    }
    case 'node-marquee':
      drag.end = world;
      rt.marquee = { x0: drag.start[0], y0: drag.start[1], x1: world[0], y1: world[1], touching: false, adding: drag.adding };
      break;
  }
  rt.redraw();
}

/** The end of one of the tools' drags. */
export function releaseTool(rt: CanvasRuntime, drag: ToolDrag): void {
  releaseHold(rt);
  const { store } = rt;
  const editor = store.editor;
  const ts = toolState(rt);
  ts.guide = null;
  switch (drag.mode) {
    case 'create': {
      const s = store.getState();
      const id = createShape(editor, drag.tool, drag.start, drag.current, drag, {
        polygonSides: s.polygonSides, starPoints: s.starPoints, starInnerRatio: s.starInnerRatio, arrow: s.arrowDefaults,
      });
      // 0 is "no id": a refused creation keeps the selection and the tool.
      if (!id) { rt.redraw(); return; }
      store.applyDefaultPaint(id);
      store.setSelection([id]);
      store.setTool('select');
      store.bump();
      return;
    }
    case 'profile':
      releaseProfile(rt, drag);
      return;
    case 'shadow-handle':
      releaseShadowHandle(rt, drag);
      return;
    case 'arrow-handle':
      if (drag.changed) store.bump();
      else rt.redraw();
      return;
    case 'stroke': {
      const s = store.getState();
      const flat = drag.points.flat();
      if (drag.tool === 'marker') {
        const id = editor.markerStroke(flat, s.markerDiameter, '#000000', s.markerSmoothing);
        if (id !== undefined && id !== 0) store.setSelection([id]);
      } else {
        editor.eraseStroke(flat, s.markerDiameter, s.markerSmoothing);
      }
      store.bump();
      return;
    }
    case 'knife': {
      const len = Math.hypot(drag.endScreen[0] - drag.startScreen[0], drag.endScreen[1] - drag.startScreen[1]);
      if (len < KNIFE_MIN_PX) { rt.redraw(); return; }
      const pieces = Array.from(editor.knifeCut(drag.start[0], drag.start[1], drag.end[0], drag.end[1],
        selectionOf(store)));
      if (pieces.length) store.setSelection(pieces);
      store.bump();
      return;
    }
    case 'node-move':
      if (!drag.started) {
        if (drag.deselect) store.toggleNodeSel(drag.deselect);
        rt.redraw();
        return;
      }
      store.bump();
      return;
    case 'handle-move':
      store.bump();
      return;
    case 'handle-pull': {
      if (!drag.started) {
        const a = readNodes(editor, drag.id)[drag.ref.si]?.anchors[drag.ref.ai];
        if (a) editor.setAnchorSmooth(drag.id, drag.ref.si, drag.ref.ai, !(a.handleIn || a.handleOut));
      }
      store.bump();
      return;
    }
    case 'node-marquee': {
      rt.marquee = null;
      const x0 = Math.min(drag.start[0], drag.end[0]), y0 = Math.min(drag.start[1], drag.end[1]);
      const x1 = Math.max(drag.start[0], drag.end[0]), y1 = Math.max(drag.start[1], drag.end[1]);
      if (x1 - x0 < 2 && y1 - y0 < 2) {
        const hit = editor.hitTest(drag.end[0], drag.end[1], 7 / rt.view.scale);
        if (hit !== undefined && hit !== drag.id) {
          store.setSelection([hit]);
          store.setNodeSelection([]);
        } else if (!drag.adding) store.setNodeSelection([]);
        rt.redraw();
        return;
      }
      const found = anchorsInBox(readNodes(editor, drag.id), transformOf(editor, drag.id), [x0, y0, x1, y1]);
      if (drag.adding) {
        const list = [...store.getState().nodeSelIds];
        for (const f of found) if (!list.some((n) => n.si === f.si && n.ai === f.ai)) list.push(f);
        store.setNodeSelection(list);
      } else store.setNodeSelection(found);
      rt.redraw();
      return;
    }
    case 'pen-drag':
      store.bump();
      return;
    case 'crop-draw':
    case 'crop-adjust':
      releaseCrop(rt, drag);
      rt.redraw();
      return;
    case 'weed-line':
      releaseWeed(rt, drag);
      rt.redraw();
      return;
    case 'orbit':
    case 'round':
      rt.redraw();
      return;
  }
}

export { isToolDrag };

/** The pointer over the canvas with no drag: the pen's rubber band follows it. */
export function hoverTool(rt: CanvasRuntime, screen: Point, shift: boolean): void {
  const ts = toolState(rt);
  const tool = rt.store.getState().tool;
  if (tool === 'pen' && ts.pen) ts.penTarget = penTarget(rt, toWorld(rt.view, screen), shift);
  if (tool === 'select') ts.hoverArrow = arrowHandleUnder(rt, screen);
}

/** A double-click with the node tool inserts an anchor on the segment near the pointer. */
export function doubleClickTool(rt: CanvasRuntime, screen: Point): boolean {
  const { store } = rt;
  const state = store.getState();
  if (state.tool !== 'node' || state.selectedId === null) return false;
  const id = state.selectedId;
  const m = transformOf(store.editor, id);
  const toScreen = toScreenOf(rt);
  const seg = segmentAt(readNodes(store.editor, id), (q) => toScreen(apply(m, q)), screen);
  if (!seg) return true;
  store.editor.insertAnchor(id, seg.si, seg.segment);
  store.bump();
  return true;
}

/** The tool's diameter step for "-", "=" and "+": 1 mm, or 0.05 in in inch documents. */
export function diameterStep(unit: 'in' | 'mm'): number {
  return unit === 'mm' ? PX_PER_MM : 0.05 * PX_PER_IN;
}

/** The tools' keys, matched before the canvas's general ones; true when one acted. */
export function handleToolKey(rt: CanvasRuntime, e: KeyboardEvent, inField: boolean): boolean {
  const { store } = rt;
  const state = store.getState();
  const ts = toolState(rt);
  const ctrl = e.ctrlKey || e.metaKey;
  const editor = store.editor;
  if ((state.tool === 'marker' || state.tool === 'eraser') && !inField && !ctrl && ['-', '=', '+'].includes(e.key)) {
    const step = diameterStep(store.unit);
    const d = state.markerDiameter + (e.key === '-' ? -step : step);
    store.setMarkerDiameter(Math.max(1, d));
    return true;
  }
  if (state.tool === 'pen' && ts.pen) {
    if (e.key === 'Enter' || e.key === 'Escape') { finishPen(rt, false); return true; }
    if ((e.key === 'Backspace' || e.key === 'Delete') && !inField) {
      const { id, si } = ts.pen;
      const count = readNodes(editor, id)[si]?.anchors.length ?? 0;
      if (count <= 1) finishPen(rt, false);
      else {
        editor.deleteAnchor(id, si, count - 1);
        store.bump();
      }
      return true;
    }
    if (e.key === 'Shift') { rt.redraw(); return false; }
  }
  if (state.tool === 'profile' && !inField && profileKey(rt, e.key)) return true;
  if (state.weedSession && !inField && weedKey(rt, e.key)) return true;
  if (state.tool === 'crop' && state.cropRect && !inField) {
    if (e.key === 'Enter') { applyCrop(rt); return true; }
    if (e.key === 'Escape') { store.setCropRect(null); return true; }
  }
  if (state.tool !== 'node' || state.selectedId === null || inField) return false;
  const id = state.selectedId;
  if (ctrl || e.altKey) return false;
  if ((e.key === 'Delete' || e.key === 'Backspace') && state.nodeSelIds.length) {
    for (const r of deletionOrder(state.nodeSelIds)) editor.deleteAnchor(id, r.si, r.ai);
    store.setNodeSelection([]);
    store.bump();
    return true;
  }
  if (e.key.toLowerCase() === 'c') {
    editor.toggleClosed(id, state.nodeSel?.si ?? 0);
    store.bump();
    return true;
  }
  return false;
}

/** Called when the tool changes: leaving the pen finishes its path, leaving select ends weed lines. */
export function toolChanged(rt: CanvasRuntime, tool: string): void {
  const ts = toolState(rt);
  const last = ts.lastTool;
  ts.lastTool = tool;
  if (last === 'pen' && tool !== 'pen' && ts.pen) finishPen(rt, true);
  if (last === 'crop' && tool !== 'crop' && rt.store.getState().cropRect) rt.store.setCropRect(null);
  if (last === 'select' && tool !== 'select' && rt.store.getState().weedSession) rt.store.endWeedLines();
}

