// Reading effect records leniently and the rules that spread one change
// over every target.
import type { Unit } from '../../engine/records';

export type ShadowKind = 'drop' | 'block' | 'cast';

export const SHADOW_KINDS: readonly { value: ShadowKind; label: string; title: string }[] = [
  { value: 'drop', label: 'Drop', title: 'A copy offset behind the shape.' },
  { value: 'block', label: '3D', title: 'Offset and filled in between, so it reads as a solid slab.' },
  { value: 'cast', label: 'Cast', title: 'Anchored at the foot of the shape and leaned over, as if lit low.' },
];

export interface Shadow { kind: ShadowKind; color: string; expand: number; round: number; [k: string]: unknown }

const num = (v: unknown, d = 0) => (typeof v === 'number' && Number.isFinite(v) ? v : d);

export function readShadow(rec: unknown): Shadow | null {
  const r = rec as Record<string, unknown> | undefined;
  if (!r || typeof r !== 'object') return null;
  const kind = r.kind === 'block' || r.kind === 'cast' ? r.kind : 'drop';
  const color = typeof r.color === 'string' && /^#[0-9a-f]{6}([0-9a-f]{2})?$/i.test(r.color)
    ? (r.color.length === 7 ? `${r.color}ff` : r.color).toLowerCase() : '#000000ff';
  return { ...r, kind, color, expand: num(r.expand), round: num(r.round) };
}

/** 0..255 from a "#rrggbbaa" colour's last two digits. */
export const shadowAlpha = (color: string): number => {
  const n = Number.parseInt(color.slice(7, 9), 16);
  return Number.isFinite(n) ? n : 255;
};

/** The primary colour's first seven characters with the new opacity digits, for every target. */
export function withAlpha(primaryColor: string, alpha: number): string {
  const a = Math.min(255, Math.max(0, Math.round(Number.isFinite(alpha) ? alpha : 255)));
  return primaryColor.slice(0, 7) + a.toString(16).padStart(2, '0');
}

export interface Extrude { depth: number; shaded: boolean; [k: string]: unknown }

export function readExtrude(rec: unknown): Extrude | null {
  const r = rec as Record<string, unknown> | undefined;
  if (!r || typeof r !== 'object') return null;
  return { ...r, depth: num(r.depth, 0), shaded: r.shaded !== false };
}

/** 0.25 in or 6 mm, shaded. */
export const defaultExtrude = (unit: Unit): Extrude => ({ depth: unit === 'mm' ? 6 * 96 / 25.4 : 24, shaded: true });
