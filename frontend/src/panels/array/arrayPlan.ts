// The Array panel's logic: checking the fields, building a preview through
// the engine, undoing it, and the notes under the fields.
import type { Editor } from '../../engine/editor';
import type { ArrayType } from '../../store/state';
import type { Unit } from '../../engine/records';
import { fromPx, toPx } from '../../store/units';
import { toAffine } from '../../canvas/matrix';

export const MAX_COPIES = 1000;
const MIN_STEP_PX = 0.5;

export interface ArrayFields {
  count: number;
  rows: number;
  cols: number;
  /** Gaps and the diameter in the document unit; NaN when not a number. */
  gapX: number;
  gapY: number;
  diameter: number;
  pathId: number | null;
  follow: boolean;
}

export function defaultFields(unit: Unit): ArrayFields {
  const mm = unit === 'mm';
  return { count: 6, rows: 2, cols: 2, gapX: mm ? 10 : 0.5, gapY: mm ? 10 : 0.5, diameter: mm ? 75 : 3,
    pathId: null, follow: true };
}

export interface Captured {
  ids: number[];
  transforms: Map<number, number[]>;
}

export function capture(editor: Editor, ids: readonly number[]): Captured {
  const transforms = new Map<number, number[]>();
  for (const id of ids) {
    const t = toAffine(editor.objectTransform(id));
    if (t) transforms.set(id, t);
  }
  return { ids: [...ids], transforms };
}

export interface Preview {
  copies: number[];
  moved: boolean;
}

/** Deletes a preview's copies and puts moved objects back where they were captured. */
export function removePreview(editor: Editor, cap: Captured, preview: Preview | null): void {
  if (!preview) return;
  for (const id of preview.copies) editor.removeObject(id);
  if (preview.moved) {
    for (const [id, t] of cap.transforms) editor.setObjectTransform(id, t[0], t[1], t[2], t[3], t[4], t[5]);
  }
}

const tooMany = `That is more than ${MAX_COPIES} copies.`;
const fmt = (px: number, unit: Unit) => `${(Math.round(fromPx(px, unit) * 1000) / 1000).toFixed(3).replace(/\.?0+$/, '')} ${unit}`;

function stacking(prefix: string, sizePx: number, unit: Unit): string {
  return `A ${prefix}spacing of ${fmt(-sizePx, unit)} would stack the copies on top of each other. Use more than that.`;
}

/** Builds the preview for the fields, or gives the first message. */
export function buildPreview(editor: Editor, type: ArrayType, cap: Captured, f: ArrayFields,
  unit: Unit): { preview: Preview } | { error: string } {
  if (type === 'path') {
    const path = f.pathId;
    if (path === null || !editor.objectBounds(path)) return { error: 'Pick the path to follow.' };
    const objects = cap.ids.filter((id) => id !== path);
    if (!objects.length) return { error: 'Pick a path that is not part of the selection.' };
    if (f.count < 2) return { error: 'Use a count of 2 or more.' };
    if (f.count > MAX_COPIES) return { error: tooMany };
    if (!Number.isFinite(f.gapX)) return { error: 'Enter a spacing.' };
    const box = editor.selectionBounds(objects);
    const width = box ? box[2] - box[0] : 0;
    const gap = toPx(f.gapX, unit);
    if (width + gap < MIN_STEP_PX) {
      return { error: `A spacing of ${fmt(-width, unit)} would stack the copies on top of each other. Use more than that.` };
    }
    const copies = Array.from(editor.arrayPath(objects, path, f.count, gap, f.follow));
    if (!copies.length) return { error: 'That path is too short to fit two objects at this spacing.' };
    return { preview: { copies, moved: true } };
  }
  if (type === 'circle') {
    if (f.count < 2) return { error: 'Use a count of 2 or more.' };
    if (f.count > MAX_COPIES) return { error: tooMany };
    if (!(f.diameter > 0)) return { error: 'Enter a positive diameter.' };
    return { preview: { copies: Array.from(editor.arrayCircle(cap.ids, f.count, toPx(f.diameter, unit))), moved: false } };
  }
  const rows = type === 'y' ? f.count : type === 'x' ? 1 : f.rows;
  const cols = type === 'x' ? f.count : type === 'y' ? 1 : f.cols;
  if (rows * cols < 2) return { error: 'Enter counts that produce at least two items.' };
  if (rows * cols - 1 > MAX_COPIES) return { error: tooMany };
  // A row uses the first gap, a column the second; a gap counts only along an axis with more than one item.
  const gx = cols > 1 ? f.gapX : 0;
  const gy = rows > 1 ? f.gapY : 0;
  if (!Number.isFinite(gx) || !Number.isFinite(gy)) return { error: 'Enter a spacing.' };
  const box = editor.selectionBounds(cap.ids);
  const w = box ? box[2] - box[0] : 0, h = box ? box[3] - box[1] : 0;
  const hx = toPx(gx, unit), hy = toPx(gy, unit);
  if (cols > 1 && Math.abs(w + hx) < MIN_STEP_PX) return { error: stacking(type === 'xy' ? 'horizontal ' : '', w, unit) };
  if (rows > 1 && Math.abs(h + hy) < MIN_STEP_PX) return { error: stacking(type === 'xy' ? 'vertical ' : '', h, unit) };
  return { preview: { copies: Array.from(editor.arrayGrid(cap.ids, rows, cols, hx, hy)), moved: false } };
}

/** The notes under the fields when there is no message. */
export function arrayNotes(type: ArrayType, f: ArrayFields, unit: Unit, copies: number, objects: number): string[] {
  const notes: string[] = [];
  const overlaps: string[] = [];
  const rows = type === 'y' ? f.count : type === 'x' ? 1 : f.rows;
  const cols = type === 'x' ? f.count : type === 'y' ? 1 : f.cols;
  const over = (g: number, suffix = '') => `${Math.round(Math.abs(g) * 1000) / 1000} ${unit}${suffix}`;
  if (type === 'xy') {
    if (cols > 1 && f.gapX < 0) overlaps.push(over(f.gapX, ' across'));
    if (rows > 1 && f.gapY < 0) overlaps.push(over(f.gapY, ' down'));
  } else if (type === 'y') {
    if (f.gapY < 0) overlaps.push(over(f.gapY));
  } else if (type !== 'circle' && f.gapX < 0) overlaps.push(over(f.gapX));
  if (overlaps.length) notes.push(`Overlapping by ${overlaps.join(' and ')}.`);
  if (type === 'path' && copies > 0 && objects > 0) {
    const fits = Math.floor(copies / objects) + 1;
    if (fits < f.count) {
      notes.push(`The path fits ${fits} of ${f.count}. Close it, lengthen it, or reduce the gap for the rest.`);
    }
  }
  return notes;
}

/** Whole-number counts kept at their floors: 2 for the ring, 1 elsewhere. */
export function clampCount(n: number, type: ArrayType): number {
  const min = type === 'circle' ? 2 : 1;
  return Number.isFinite(n) ? Math.max(min, Math.round(n)) : min;
}
