// Pointer presses, moves and releases on the drawing surface: the press
// dispatch, panning and the select tool (pick, move, duplicate, scale,
// rotate, marquee).
import type { Editor } from '../engine/editor';
import type { Affine, Point } from '../engine/records';
import { selectionUnion } from './frame';
import { multiply, toAffine } from './matrix';
import { type CanvasRuntime, selectionOf, snapTargets } from './runtime';
import { guideAt, snapMove } from './snap';
import {
  DRAG_THRESHOLD_PX, HANDLE_PX, handleAt, lockAxis, rotatedTransform, rotationAngle,
  scaledTransform, scaleFactors,
} from './transforms';
import { toWorld } from './view';
import { isToolDrag, moveTool, pressArrowHandle, pressGizmo, pressPick, pressTool, releaseTool } from './tools/interact';
import { pressWeed } from './tools/weedTool';
import { pressShadowHandle } from './tools/shadowHandle';

/** The object's whole group when it belongs to one, else the object alone. */
export function withGroup(editor: Editor, id: number): number[] {
  const group = editor.groupLayerOf(id);
  if (group === undefined) return [id];
  const ids = Array.from(editor.layerObjectIds(group));
  return ids.length ? ids : [id];
}

/** Expands every found object to its whole group, keeping the order of first appearance. */
export function withGroups(editor: Editor, ids: Iterable<number>): number[] {
  const out = new Set<number>();
  for (const id of ids) for (const g of withGroup(editor, id)) out.add(g);
  return [...out];
}

function recordTransforms(editor: Editor, ids: readonly number[]): Map<number, Affine> {
  const map = new Map<number, Affine>();
  for (const id of ids) {
    const t = toAffine(editor.objectTransform(id));
    if (t) map.set(id, t);
  }
  return map;
}

export function selectionBox(rt: CanvasRuntime): [number, number, number, number] | null {
  return selectionUnion(rt.store.editor, selectionOf(rt.store));
}

/** The handle of the selection box under a screen point, if any. */
export function handleUnder(rt: CanvasRuntime, screen: Point): ReturnType<typeof handleAt> {
  const box = selectionBox(rt);
  if (!box) return null;
  const { scale, tx, ty } = rt.view;
  const sb = [box[0] * scale + tx, box[1] * scale + ty, box[2] * scale + tx, box[3] * scale + ty];
  return handleAt(sb, screen, HANDLE_PX);
}

export interface PointerInfo {
  screen: Point;
  button: number;
  shift: boolean;
  alt: boolean;
  ctrl: boolean;
}

function isPanGesture(rt: CanvasRuntime, p: PointerInfo): boolean {
  const tool = rt.store.getState().tool;
  return p.button === 1 || rt.spaceDown || tool === 'pan' || (p.button === 2 && tool === 'pen');
}

function pickPending(rt: CanvasRuntime): boolean {
  const s = rt.store.getState();
  return s.pickPathFor !== null || s.pickArrayPath || s.pickWarpPath;
}

/** A press on the drawing surface; true when it started or consumed something. */
export function press(rt: CanvasRuntime, p: PointerInfo): boolean {
  rt.openMenu(null);
  if (pickPending(rt)) {
    pressPick(rt, p);
    return true;
  }
  if (p.button === 0 && pressGizmo(rt, p.screen)) return true;
  const state = rt.store.getState();
  const pan = isPanGesture(rt, p);
  if (state.modelPanel.open && !pan) return false;
  if (pan) {
    rt.drag = { mode: 'pan', start: p.screen, view: rt.view, button: p.button, moved: false, menuAsked: false };
    return true;
  }
  if (p.button !== 0) return false;
  if ((state.tool === 'select' || state.tool === 'node') && pressShadowHandle(rt, p.screen)) return true;
  if (state.tool === 'select' && pressArrowHandle(rt, p)) return true;
  if (state.weedSession) {
    rt.drag = pressWeed(rt, p.screen);
    return true;
  }
  if (state.tool === 'select') return pressSelect(rt, p);
  return pressTool(rt, p);
}

function pressSelect(rt: CanvasRuntime, p: PointerInfo): boolean {
  const { store } = rt;
  const editor = store.editor;
  const world = toWorld(rt.view, p.screen);
  const handle = handleUnder(rt, p.screen);
  const selection = selectionOf(store);
  if (handle) {
    const box = selectionBox(rt)!;
    const recorded = recordTransforms(editor, selection);
    rt.drag = handle === 'ne'
      ? { mode: 'rotate', center: [(box[0] + box[2]) / 2, (box[1] + box[3]) / 2], press: world, ids: selection, recorded, matrix: null }
      : { mode: 'scale', handle, box, ids: selection, recorded, matrix: null };
    return true;
  }
  const hit = editor.hitTest(world[0], world[1], HANDLE_PX / rt.view.scale);
  if (hit === undefined) {
    rt.drag = { mode: 'marquee', start: world, end: world };
    return true;
  }
  let deselectOnClick: number | null = null;
  if (p.alt) {
    const source = selection.includes(hit) ? selection : withGroup(editor, hit);
    const copies = Array.from(editor.pasteObjects(editor.copyObjects(source), 0, 0));
    store.setSelection(copies);
  } else if (p.shift) {
    if (selection.includes(hit)) deselectOnClick = hit;
    else store.setSelection([...selection, ...withGroup(editor, hit).filter((id) => !selection.includes(id))]);
  } else if (!selection.includes(hit)) {
    store.setSelection(withGroup(editor, hit));
  }
  rt.drag = { mode: 'move', start: world, startScreen: p.screen, started: false, ids: [], recorded: new Map(),
    box: null, deselectOnClick, delta: [0, 0], duplicated: p.alt };
  return true;
}

function applyAll(editor: Editor, recorded: Map<number, Affine>, transform: (t: Affine) => Affine): void {
  for (const [id, t] of recorded) {
    const m = transform(t);
    editor.setObjectTransform(id, m[0], m[1], m[2], m[3], m[4], m[5]);
  }
}

/**
 * A pointer move during a drag; asks for a frame. Moving, scaling and
 * rotating leave the engine alone until the release: the frame draws the
 * selection under the drag matrix, and the release applies it once.
 */
export function move(rt: CanvasRuntime, p: PointerInfo): void {
  const drag = rt.drag;
  if (!drag) return;
  if (isToolDrag(drag)) {
    moveTool(rt, drag, p);
    return;
  }
  const editor = rt.store.editor;
  const world = toWorld(drag.mode === 'pan' ? drag.view : rt.view, p.screen);
  switch (drag.mode) {
    case 'pan': {
      const dx = p.screen[0] - drag.start[0], dy = p.screen[1] - drag.start[1];
      if (!drag.moved && drag.button === 2 && Math.hypot(dx, dy) < DRAG_THRESHOLD_PX) return;
      drag.moved = drag.moved || dx !== 0 || dy !== 0;
      rt.view = { ...drag.view, tx: drag.view.tx + dx, ty: drag.view.ty + dy };
      break;
    }
    case 'move': {
      if (!drag.started) {
        if (Math.hypot(p.screen[0] - drag.startScreen[0], p.screen[1] - drag.startScreen[1]) < DRAG_THRESHOLD_PX) return;
        drag.started = true;
        drag.ids = selectionOf(rt.store);
        drag.recorded = recordTransforms(editor, drag.ids);
        drag.box = selectionBox(rt);
      }
      let [dx, dy] = lockAxis(world[0] - drag.start[0], world[1] - drag.start[1], p.shift);
      if (drag.box) [dx, dy] = snapMove(drag.box, dx, dy, snapTargets(rt));
      [dx, dy] = lockAxis(dx, dy, p.shift);
      drag.delta = [dx, dy];
      rt.dragMatrix = [1, 0, 0, 1, dx, dy];
      break;
    }
    case 'scale': {
      const { fixed, sx, sy } = scaleFactors(drag.handle, drag.box, world, { ctrl: p.ctrl, shift: p.shift });
      drag.matrix = scaledTransform([1, 0, 0, 1, 0, 0], fixed, sx, sy);
      rt.dragMatrix = drag.matrix;
      break;
    }
    case 'rotate': {
      const angle = rotationAngle(drag.center, drag.press, world, p.shift);
      drag.matrix = rotatedTransform([1, 0, 0, 1, 0, 0], drag.center, angle);
      rt.dragMatrix = drag.matrix;
      break;
    }
    case 'marquee':
      drag.end = world;
      rt.marquee = { x0: drag.start[0], y0: drag.start[1], x1: world[0], y1: world[1], touching: p.shift, adding: p.alt };
      break;
  }
  rt.redraw();
}

const UNCOMMITTED = new Set(['pan', 'orbit', 'round', 'crop-draw', 'crop-adjust', 'weed-line']);

/** The end of a press. */
export function release(rt: CanvasRuntime, p: PointerInfo): void {
  const drag = rt.drag;
  const matrix = rt.dragMatrix;
  rt.drag = null;
  rt.dragMatrix = null;
  rt.marquee = null;
  if (!drag) return;
  if (isToolDrag(drag)) {
    releaseTool(rt, drag);
    return;
  }
  const { store } = rt;
  if (drag.mode === 'pan') {
    rt.setView(rt.view);
    if (drag.button === 2) {
      if (drag.moved) rt.suppressMenu = true;
      else if (drag.menuAsked) openContextMenu(rt, drag.start);
    }
    rt.redraw();
    return;
  }
  if (drag.mode === 'move' && !drag.started) {
    if (drag.deselectOnClick !== null) store.toggleSelected(drag.deselectOnClick);
  }
  if (drag.mode === 'marquee') {
    finishMarquee(rt, drag.start, drag.end, p);
    rt.redraw();
    return;
  }
  // Every recorded transform times the drag matrix: what each pointer move showed.
  if ((drag.mode === 'move' || drag.mode === 'scale' || drag.mode === 'rotate') && matrix) {
    applyAll(store.editor, drag.recorded, (t) => multiply(matrix, t));
  }
  if (!UNCOMMITTED.has(drag.mode)) {
    // An Alt-click without a drag still made a copy: an edit to commit.
    const changed = drag.mode !== 'move' || drag.started || drag.duplicated;
    if (changed) store.bump();
    else rt.redraw();
  }
}

function finishMarquee(rt: CanvasRuntime, a: Point, b: Point, p: PointerInfo): void {
  const { store } = rt;
  const x0 = Math.min(a[0], b[0]), y0 = Math.min(a[1], b[1]);
  const x1 = Math.max(a[0], b[0]), y1 = Math.max(a[1], b[1]);
  const adding = p.alt;
  if (x1 - x0 < 2 && y1 - y0 < 2) {
    if (!adding) store.setSelection([]);
    return;
  }
  const found = withGroups(store.editor, store.editor.objectsInRect(x0, y0, x1, y1, !p.shift));
  store.setSelection(adding ? [...selectionOf(store), ...found] : found);
}

/** Object context menu items; the arrange commands register theirs. */
let objectMenuBuilder: ((id: number) => { label: string; action: () => void; disabled?: boolean }[]) | null = null;

export function setObjectMenuBuilder(builder: typeof objectMenuBuilder): void {
  objectMenuBuilder = builder;
}

/** Opens the right context menu for a screen point, or none. */
export function openContextMenu(rt: CanvasRuntime, screen: Point): void {
  const { store } = rt;
  const state = store.getState();
  if (state.modelPanel.open) return;
  if (state.tool === 'select' && handleUnder(rt, screen)) return;
  const toScreen = (q: Point): Point => [q[0] * rt.view.scale + rt.view.tx, q[1] * rt.view.scale + rt.view.ty];
  const guide = guideNear(rt, screen, toScreen);
  if (guide) {
    rt.openMenu({ x: screen[0], y: screen[1], items: [
      { label: 'Delete this guide', action: () => store.removeGuide(guide.id) },
      { label: 'Delete all guides', action: () => store.clearGuides() },
    ] });
    return;
  }
  const world = toWorld(rt.view, screen);
  const hit = store.editor.hitTest(world[0], world[1], HANDLE_PX / rt.view.scale);
  if (hit === undefined) return;
  if (!selectionOf(store).includes(hit)) store.setSelection(withGroup(store.editor, hit));
  const items = objectMenuBuilder?.(hit) ?? [];
  if (items.length) rt.openMenu({ x: screen[0], y: screen[1], items });
}

function guideNear(rt: CanvasRuntime, screen: Point, toScreen: (q: Point) => Point) {
  return guideAt(rt.store.guides, screen[0], screen[1], toScreen);
}
