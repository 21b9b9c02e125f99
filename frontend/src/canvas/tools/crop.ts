// The crop tool's box (`cropRect` in the store): drawn, adjusted by its
// handles or moved whole, and applied only on Enter.
import type { Point } from '../../engine/records';
import type { EditorStore } from '../../store/editorStore';
import { type CanvasRuntime, selectionOf, snapFor } from '../runtime';
import { type Handle, handleAt } from '../transforms';
import { toWorld } from '../view';
import { dragBox } from './shapes';

export interface CropRect { x0: number; y0: number; x1: number; y1: number }
export const CROP_HANDLE_PX = 7;
export const CROP_MIN_PX = 3;

export function readCrop(v: unknown): CropRect | null {
  const r = v as Partial<CropRect> | null;
  return r && [r.x0, r.y0, r.x1, r.y1].every(Number.isFinite) ? (r as CropRect) : null;
}

export function normalizeCrop(r: CropRect): CropRect {
  return { x0: Math.min(r.x0, r.x1), y0: Math.min(r.y0, r.y1), x1: Math.max(r.x0, r.x1), y1: Math.max(r.y0, r.y1) };
}

/** The box with the sides a handle names moved to a point. */
export function adjustCrop(r: CropRect, handle: Handle, p: Point): CropRect {
  const next = { ...r };
  if (handle.includes('w')) next.x0 = p[0];
  if (handle.includes('e')) next.x1 = p[0];
  if (handle.includes('n')) next.y0 = p[1];
  if (handle.includes('s')) next.y1 = p[1];
  return normalizeCrop(next);
}

export type CropDrag =
  | { mode: 'crop-draw'; start: Point; startScreen: Point }
  | { mode: 'crop-adjust'; handle: Handle | 'move'; rect: CropRect; start: Point };

export function pressCrop(rt: CanvasRuntime, screen: Point): CropDrag {
  const { store } = rt;
  const rect = readCrop(store.getState().cropRect);
  const world = toWorld(rt.view, screen);
  if (rect) {
    const { scale, tx, ty } = rt.view;
    const sb = [rect.x0 * scale + tx, rect.y0 * scale + ty, rect.x1 * scale + tx, rect.y1 * scale + ty];
    const handle = handleAt(sb, screen, CROP_HANDLE_PX);
    if (handle) return { mode: 'crop-adjust', handle, rect, start: world };
    if (world[0] >= rect.x0 && world[0] <= rect.x1 && world[1] >= rect.y0 && world[1] <= rect.y1) {
      return { mode: 'crop-adjust', handle: 'move', rect, start: world };
    }
  }
  store.setCropRect(null);
  const s = snapFor(rt, world[0], world[1]).point;
  return { mode: 'crop-draw', start: s, startScreen: screen };
}

export function moveCrop(rt: CanvasRuntime, drag: CropDrag, screen: Point, shift: boolean): void {
  const world = toWorld(rt.view, screen);
  const { store } = rt;
  if (drag.mode === 'crop-draw') {
    const c = snapFor(rt, world[0], world[1]).point;
    const b = dragBox(shift ? 'square' : 'rect', drag.start, c, false);
    store.setCropRect({ x0: b[0], y0: b[1], x1: b[2], y1: b[3] });
    return;
  }
  if (drag.handle === 'move') {
    const r = drag.rect;
    const corner = snapFor(rt, r.x0 + world[0] - drag.start[0], r.y0 + world[1] - drag.start[1]).point;
    store.setCropRect({ x0: corner[0], y0: corner[1], x1: corner[0] + r.x1 - r.x0, y1: corner[1] + r.y1 - r.y0 });
    return;
  }
  store.setCropRect(adjustCrop(drag.rect, drag.handle, snapFor(rt, world[0], world[1]).point));
}

export function releaseCrop(rt: CanvasRuntime, drag: CropDrag): void {
  if (drag.mode !== 'crop-draw') return;
  const rect = readCrop(rt.store.getState().cropRect);
  const s = rt.view.scale;
  if (!rect || Math.hypot((rect.x1 - rect.x0) * s, (rect.y1 - rect.y0) * s) < CROP_MIN_PX) rt.store.setCropRect(null);
}

/** Enter with a box: crops the selection to it, then the box goes and the select tool returns. */
export function applyCrop(rt: CanvasRuntime): void {
  applyCropBox(rt.store);
}

/**
 * Crops the selection (everything when nothing is selected) to the box. The
 * objects are counted before and after, so a crop that only removes objects
 * still clears the selection and commits.
 */
export function applyCropBox(store: EditorStore): void {
  const rect = readCrop(store.getState().cropRect);
  if (!rect) return;
  const editor = store.editor;
  const before = selectionOf(store);
  const count = editor.objectSummaries().length;
  const kept = Array.from(editor.cropTo(rect.x0, rect.y0, rect.x1, rect.y1, before));
  const removed = editor.objectSummaries().length < count;
  if (kept.length) store.setSelection(kept);
  else if (removed) store.setSelection([]);
  if (kept.length || removed) store.bump();
  store.setCropRect(null);
  store.setTool('select');
}

/** Escape with a box: the box goes and the select tool returns. */
export function cancelCropBox(store: EditorStore): void {
  store.setCropRect(null);
  store.setTool('select');
}
