// The document palette's texts and the colour the chooser starts from.
import { cssToHex, normalizeHex } from '../../store/colors';
import type { RenderItem } from '../../engine/records';

export interface DocColor { color: string; fill: number; stroke: number }

export function readDocColors(list: unknown): DocColor[] {
  if (!Array.isArray(list)) return [];
  const out: DocColor[] = [];
  for (const c of list) {
    const hex = c && typeof c.color === 'string' ? normalizeHex(c.color) : null;
    if (!hex) continue;
    const n = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
    out.push({ color: hex, fill: n(c.fill), stroke: n(c.stroke) });
  }
  return out;
}

/** "{color} · 2 fills, 1 stroke", a line feed, then what clicks do. */
export function paletteTooltip(c: DocColor): string {
  const parts: string[] = [];
  if (c.fill) parts.push(`${c.fill} ${c.fill === 1 ? 'fill' : 'fills'}`);
  if (c.stroke) parts.push(`${c.stroke} ${c.stroke === 1 ? 'stroke' : 'strokes'}`);
  return `${c.color} · ${parts.join(', ')}\nClick to use · Right-click to select all`;
}

/** What the chooser shows: an effect's colour, else the object's paint, else the default, else black. */
export function chooserColor(target: string, paint: 'fill' | 'stroke', item: RenderItem | undefined,
  effectColor: string | undefined, fallback: string | null): string {
  if (target !== 'paint') return normalizeHex((effectColor ?? '').slice(0, 7)) ?? '#000000';
  const own = paint === 'fill' ? item?.fill : item?.stroke?.color;
  if (typeof own === 'string') return cssToHex(own).slice(0, 7);
  return fallback ?? '#000000';
}
