// The Inspector's arithmetic: shown numbers, alignment moves, the scale of
// a typed size and an arrow's lengths under its object's transform.
import type { Affine } from '../../engine/records';
import { about, multiply, scaling } from '../../canvas/matrix';

/** At most three decimals and no trailing zeros. */
export function shortNumber(n: number, decimals = 3): string {
  if (!Number.isFinite(n)) return '0';
  const text = n.toFixed(decimals).replace(/\.?0+$/, '');
  return text === '-0' ? '0' : text;
}

/** A typed number, or null when it is blank or not a number. */
export function typedNumber(text: string): number | null {
  if (text.trim() === '') return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

export type Box = [number, number, number, number];

export function unionBox(boxes: readonly Box[]): Box | null {
  if (!boxes.length) return null;
  return boxes.reduce<Box>((u, b) => [Math.min(u[0], b[0]), Math.min(u[1], b[1]), Math.max(u[2], b[2]),
    Math.max(u[3], b[3])], [...boxes[0]]);
}

export type AlignMode = 'left' | 'center' | 'right' | 'top' | 'middle' | 'bottom' | 'both';

export const ALIGN_BUTTONS: readonly { mode: AlignMode; label: string }[] = [
  { mode: 'left', label: 'Align left' }, { mode: 'center', label: 'Align center' },
  { mode: 'right', label: 'Align right' }, { mode: 'top', label: 'Align top' },
  { mode: 'middle', label: 'Align middle' }, { mode: 'bottom', label: 'Align bottom' },
  { mode: 'both', label: 'Center on both axes' },
];

/** How far one box moves to meet the union box; [0, 0] when it is already in place. */
export function alignShift(box: Box, union: Box, mode: AlignMode): [number, number] {
  const mid = (lo: number, hi: number) => (lo + hi) / 2;
  let dx = 0, dy = 0;
  if (mode === 'left') dx = union[0] - box[0];
  else if (mode === 'right') dx = union[2] - box[2];
  else if (mode === 'center' || mode === 'both') dx = mid(union[0], union[2]) - mid(box[0], box[2]);
  if (mode === 'top') dy = union[1] - box[1];
  else if (mode === 'bottom') dy = union[3] - box[3];
  else if (mode === 'middle' || mode === 'both') dy = mid(union[1], union[3]) - mid(box[1], box[3]);
  return [dx, dy];
}

/**
 * The new size of a box for a typed width or height (px): null when the
 * text is not a number above 0; with proportions kept and a non-zero old
 * size, the other side follows by the same ratio.
 */
export function resized(old: { w: number; h: number }, side: 'w' | 'h', value: number | null,
  constrain: boolean): { w: number; h: number } | null {
  if (value === null || !(value > 0)) return null;
  const before = side === 'w' ? old.w : old.h;
  const ratio = before !== 0 ? value / before : 1;
  if (side === 'w') return { w: value, h: constrain && old.w !== 0 ? old.h * ratio : old.h };
  return { w: constrain && old.h !== 0 ? old.w * ratio : old.w, h: value };
}

/** The left factor that scales a transform about the union box's top-left corner (1 for a zero side). */
export function scaleAbout(union: Box, to: { w: number; h: number }): Affine {
  const w = union[2] - union[0], h = union[3] - union[1];
  return about(scaling(w !== 0 ? to.w / w : 1, h !== 0 ? to.h / h : 1), union[0], union[1]);
}

export function scaledTransform(t: Affine, factor: Affine): Affine {
  return multiply(factor, t);
}

/** The scale along an arrow (first column) and across it (second), a zero scale counting as 1. */
export function arrowScales(t: ArrayLike<number> | undefined): { along: number; across: number } {
  if (!t || t.length < 4) return { along: 1, across: 1 };
  const along = Math.hypot(t[0], t[1]), across = Math.hypot(t[2], t[3]);
  return { along: along || 1, across: across || 1 };
}

export interface ArrowParams { length: number; shaftWidth: number; headLength: number; headWidth: number;
  headAngle: number }

export type ArrowField = 'length' | 'shaftWidth' | 'headLength' | 'headWidth';

export const ARROW_FIELDS: readonly { key: ArrowField; label: string; along: boolean }[] = [
  { key: 'length', label: 'Length', along: true }, { key: 'shaftWidth', label: 'Shaft width', along: false },
  { key: 'headLength', label: 'Head length', along: true }, { key: 'headWidth', label: 'Head width', along: false },
];

export function readArrow(rec: unknown): ArrowParams | null {
  const r = rec as Record<string, unknown> | undefined;
  if (!r || typeof r !== 'object') return null;
  const n = (k: string) => (typeof r[k] === 'number' && Number.isFinite(r[k]) ? r[k] as number : 0);
  return { length: n('length'), shaftWidth: n('shaftWidth'), headLength: n('headLength'), headWidth: n('headWidth'),
    headAngle: n('headAngle') };
}

/** The parameter stored for a shown (scaled) length: the shown value over that target's scale. */
export function arrowParam(shownPx: number, field: ArrowField, t: ArrayLike<number> | undefined): number {
  const s = arrowScales(t);
  const along = ARROW_FIELDS.find((f) => f.key === field)!.along;
  const min = field === 'length' ? 1 : 0;
  return Math.max(min, shownPx) / (along ? s.along : s.across);
}

export function clamp(n: number, lo: number, hi: number): number {
  return Math.min(hi, Math.max(lo, n));
}

/** A whole-number field: clamped, then rounded (the engine refuses fractions). */
export function wholeIn(n: number, lo: number, hi: number): number {
  return Math.round(clamp(n, lo, hi));
}
