// Artboard sizes: the standard ones, size texts and unit conversion of typed values.
import type { Unit } from '../../engine/records';
import { fromPx, toPx } from '../../store/units';

export const STANDARD_SIZES: { name: string; line: string; w: number; h: number; unit: Unit }[] = [
  { name: '12 × 12 in', line: 'Square (cutter mat)', w: 12, h: 12, unit: 'in' },
  { name: 'Letter', line: '8.5 × 11 in', w: 8.5, h: 11, unit: 'in' },
  { name: 'A4', line: '210 × 297 mm', w: 210, h: 297, unit: 'mm' },
  { name: 'A3', line: '297 × 420 mm', w: 297, h: 420, unit: 'mm' },
];

/** Up to three decimals, no trailing zeros. */
export function short(n: number): string {
  return String(Math.round(n * 1000) / 1000);
}

export function sizeText(w: number, h: number, unit: Unit): string {
  return `${short(w)} × ${short(h)} ${unit}`;
}

/** A typed value in another unit, through pixels; an unreadable field counts as 0. */
export function convertTyped(text: string, from: Unit, to: Unit): string {
  const n = Number(text);
  return short(fromPx(toPx(Number.isFinite(n) && text.trim() !== '' ? n : 0, from), to));
}

export function newSizeId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  let tail = '';
  for (let i = 0; i < 8; i++) tail += Math.floor(Math.random() * 36).toString(36);
  return `${Date.now().toString(36)}-${tail}`;
}

/** A name left in the field: trimmed; an empty one puts the old name back. */
export function committedName(text: string, old: string): string {
  return text.trim() || old;
}

/** A width or height left in the field: kept when above zero, else the old value comes back. */
export function committedLength(text: string, old: number): number {
  const n = text.trim() === '' ? NaN : Number(text);
  return Number.isFinite(n) && n > 0 ? n : old;
}
