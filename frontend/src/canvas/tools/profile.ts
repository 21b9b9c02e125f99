// The Stroke Profile tool: width stops along an object's path, added by a
// press near the path and set by dragging their handles.
import type { Editor } from '../../engine/editor';
import type { Affine, Point } from '../../engine/records';
import { apply, invert } from '../matrix';
import type { CanvasRuntime } from '../runtime';
import { toWorld } from '../view';
import { transformOf } from './nodes';

export const HANDLE_HIT_PX = 9;
export const PATH_HIT_PX = 13;
export const NEW_STOP_WIDTH = 8;
const SAME_STOP_T = 0.021;

export interface ProfileStop { subpath: number; t: number; width: number }
export interface ProfileDrag { mode: 'profile'; id: number; stop: ProfileStop; centre: Point; inverse: Affine;
  changed: boolean }

const selected = new WeakMap<CanvasRuntime, { id: number; index: number }>();

// The stop chosen last on any canvas, for the toolbar's options; a new record on every change.
export interface ChosenStop { rt: CanvasRuntime; id: number; index: number }
let chosen: ChosenStop | null = null;
const chosenListeners = new Set<() => void>();
function choose(rt: CanvasRuntime, pick: { id: number; index: number } | null): void {
  if (pick) selected.set(rt, pick);
  else selected.delete(rt);
  if (!pick && chosen?.rt !== rt) return;
  chosen = pick ? { rt, ...pick } : null;
  for (const l of [...chosenListeners]) l();
}
export const chosenStop = (): ChosenStop | null => chosen;
export const subscribeChosenStop = (l: () => void): (() => void) => {
  chosenListeners.add(l);
  return () => chosenListeners.delete(l);
};

/** Removes the chosen stop, committed; Delete on the canvas and the toolbar's button. */
export function removeChosenStop(rt: CanvasRuntime, id: number, index: number): void {
  rt.store.editor.removeStrokeProfileStop(id, index);
  choose(rt, null);
  rt.store.bump();
}

export function readStops(rec: unknown): ProfileStop[] {
  const stops = (rec as { stops?: unknown } | undefined)?.stops;
  if (!Array.isArray(stops)) return [];
  return stops.filter((s) => s && typeof s.subpath === 'number' && typeof s.t === 'number' && typeof s.width === 'number')
    .map((s) => ({ subpath: s.subpath, t: s.t, width: s.width }));
}

const pointAt = (editor: Editor, id: number, subpath: number, t: number): Point | null => {
  const p = editor.strokeProfilePoint(id, subpath, Math.min(1, Math.max(0, t)));
  return p && p.length >= 2 ? [p[0], p[1]] : null;
};

/** A stop's centre and handle in local coordinates; the normal comes from the points at t ± 0.01. */
export function stopGeometry(editor: Editor, id: number, s: ProfileStop): { centre: Point; handle: Point } | null {
  const c = pointAt(editor, id, s.subpath, s.t);
  if (!c) return null;
  const a = pointAt(editor, id, s.subpath, s.t - 0.01), b = pointAt(editor, id, s.subpath, s.t + 0.01);
  let normal: Point = [0, -1];
  if (a && b) {
    const dx = b[0] - a[0], dy = b[1] - a[1];
    const len = Math.hypot(dx, dy);
    if (len > 0) normal = [-dy / len, dx / len];
  }
  return { centre: c, handle: [c[0] + normal[0] * s.width / 2, c[1] + normal[1] * s.width / 2] };
}

const screenOf = (rt: CanvasRuntime, m: Affine) => (q: Point): Point => {
  const w = apply(m, q);
  return [w[0] * rt.view.scale + rt.view.tx, w[1] * rt.view.scale + rt.view.ty];
};
const dist = (a: Point, b: Point) => Math.hypot(a[0] - b[0], a[1] - b[1]);

export function selectedStop(rt: CanvasRuntime): { id: number; index: number } | null {
  const s = selected.get(rt);
  return s && s.id === rt.store.getState().selectedId ? s : null;
}

function startDrag(rt: CanvasRuntime, id: number, index: number, stop: ProfileStop, m: Affine): ProfileDrag | null {
  const g = stopGeometry(rt.store.editor, id, stop);
  if (!g) return null;
  choose(rt, { id, index });
  return { mode: 'profile', id, stop, centre: g.centre, inverse: invert(m), changed: false };
}

/** A press of the tool; returns the drag it starts, if any. */
export function pressProfile(rt: CanvasRuntime, screen: Point): ProfileDrag | null {
  const { store } = rt;
  const editor = store.editor;
  const world = toWorld(rt.view, screen);
  const hit = editor.hitTest(world[0], world[1], 7 / rt.view.scale);
  const id = store.getState().selectedId;
  if (id === null) {
    if (hit !== undefined) store.setSelection([hit]);
    return null;
  }
  const m = transformOf(editor, id);
  const toScreen = screenOf(rt, m);
  const stops = readStops(editor.strokeProfile(id));
  for (let i = 0; i < stops.length; i++) {
    const g = stopGeometry(editor, id, stops[i]);
    if (g && dist(toScreen(g.handle), screen) <= HANDLE_HIT_PX) return startDrag(rt, id, i, stops[i], m);
  }
  const local = apply(invert(m), world);
  const near = editor.strokeProfileNearest(id, local[0], local[1]) as { subpath?: number; t?: number; x?: number;
    y?: number } | undefined;
  if (near && typeof near.x === 'number' && typeof near.y === 'number' && typeof near.t === 'number'
    && dist(toScreen([near.x, near.y]), screen) <= PATH_HIT_PX) {
    const subpath = near.subpath ?? 0;
    const width = (editor.objectRenderItem(id)?.stroke as { width?: number } | undefined)?.width ?? NEW_STOP_WIDTH;
    editor.setStrokeProfileStop(id, subpath, near.t, width);
    const after = readStops(editor.strokeProfile(id));
    const index = after.findIndex((s) => s.subpath === subpath && Math.abs(s.t - near.t!) <= SAME_STOP_T);
    if (index >= 0) {
      const drag = startDrag(rt, id, index, after[index], m);
      if (drag) drag.changed = true;
      rt.redraw();
      return drag;
    }
    store.bump();
    return null;
  }
  choose(rt, null);
  if (hit !== undefined && hit !== id) store.setSelection([hit]);
  else store.setSelection([]);
  return null;
}

export function moveProfile(rt: CanvasRuntime, drag: ProfileDrag, screen: Point): void {
  const local = apply(drag.inverse, toWorld(rt.view, screen));
  const width = 2 * dist(local, drag.centre);
  rt.store.editor.setStrokeProfileStop(drag.id, drag.stop.subpath, drag.stop.t, width);
  drag.changed = true;
  rt.redraw();
}

export function releaseProfile(rt: CanvasRuntime, drag: ProfileDrag): void {
  if (drag.changed) rt.store.bump();
  else rt.redraw();
}

/** Delete or Backspace removes the selected stop. */
export function profileKey(rt: CanvasRuntime, key: string): boolean {
  if (key !== 'Delete' && key !== 'Backspace') return false;
  const s = selectedStop(rt);
  if (!s) return false;
  removeChosenStop(rt, s.id, s.index);
  return true;
}

export function drawProfileStops(ctx: CanvasRenderingContext2D, rt: CanvasRuntime): void {
  const { store } = rt;
  const id = store.getState().selectedId;
  if (id === null) return;
  const editor = store.editor;
  const toScreen = screenOf(rt, transformOf(editor, id));
  const chosen = selectedStop(rt);
  readStops(editor.strokeProfile(id)).forEach((stop, i) => {
    const g = stopGeometry(editor, id, stop);
    if (!g) return;
    const c = toScreen(g.centre), h = toScreen(g.handle);
    ctx.strokeStyle = '#2f7bff';
    ctx.lineWidth = 1;
    ctx.beginPath();
    ctx.moveTo(c[0], c[1]);
    ctx.lineTo(h[0], h[1]);
    ctx.stroke();
    ctx.fillStyle = '#2f7bff';
    ctx.beginPath();
    ctx.arc(c[0], c[1], 2.5, 0, Math.PI * 2);
    ctx.fill();
    ctx.fillStyle = chosen?.index === i ? '#2f7bff' : '#ffffff';
    ctx.fillRect(h[0] - 4, h[1] - 4, 8, 8);
    ctx.strokeRect(h[0] - 4, h[1] - 4, 8, 8);
  });
}

export const profileHint = (hasSelection: boolean): string => (hasSelection
  ? 'Click the path to add a width point · drag a handle to set thickness · Delete removes'
  : 'Click an object to give it a variable-width stroke');
