// The text meta as the front end handles it: the words and typography kept
// beside a text object's outlines, its defaults, the outline request made
// from it and the readings of the Text panel's fields.
import { nativeRecord } from '../bridge/nativeRecord';

export type Align = 'left' | 'center' | 'right';
export type RunAlign = 'start' | 'center' | 'end';

export type TextLayout =
  | { type: 'straight' }
  | { type: 'arc'; radius: number; sweep_deg: number; align: RunAlign; flip: boolean; offset: number }
  | { type: 'path'; d: string; align: RunAlign; flip: boolean; offset: number };

export type TextDistort =
  | { type: 'none' }
  | { type: 'warp'; style: string; bend: number; horizontal: number; vertical: number }
  | { type: 'shape'; d: string; margin: number };

export interface TextMeta {
  content: string;
  family: string;
  size: number;
  weight: number;
  italic: boolean;
  tracking: number;
  kerning: number[];
  leading: number | null;
  align: Align;
  width: number;
  slant: number;
  layout: TextLayout;
  distort: TextDistort;
}

export const WARP_STYLES: readonly (readonly [string, string])[] = [
  ['arc', 'Arc'], ['arc_lower', 'Arc lower'], ['arc_upper', 'Arc upper'], ['arch', 'Arch'], ['bulge', 'Bulge'],
  ['shell_lower', 'Shell lower'], ['shell_upper', 'Shell upper'], ['flag', 'Flag'], ['wave', 'Wave'],
  ['fish', 'Fish'], ['rise', 'Rise'], ['fisheye', 'Fisheye'], ['inflate', 'Inflate'], ['squeeze', 'Squeeze'],
  ['twist', 'Twist'],
];

export function newTextMeta(family: string): TextMeta {
  return {
    content: '', family, size: 96, weight: 400, italic: false, tracking: 0, kerning: [], leading: null,
    align: 'left', width: 100, slant: 0, layout: { type: 'straight' }, distort: { type: 'none' },
  };
}

const num = (v: unknown, fallback: number): number => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
const runAlign = (v: unknown): RunAlign => (v === 'center' || v === 'end' ? v : 'start');

function readLayout(v: unknown): TextLayout {
  const r = (v ?? {}) as Record<string, unknown>;
  const common = { align: runAlign(r.align), flip: r.flip === true, offset: num(r.offset, 0) };
  if (r.type === 'arc') return { type: 'arc', radius: num(r.radius, 240), sweep_deg: num(r.sweep_deg, 140), ...common };
  if (r.type === 'path' && typeof r.d === 'string') return { type: 'path', d: r.d, ...common };
  return { type: 'straight' };
}

function readDistort(v: unknown): TextDistort {
  const r = (v ?? {}) as Record<string, unknown>;
  if (r.type === 'warp' && typeof r.style === 'string') {
    return { type: 'warp', style: r.style, bend: num(r.bend, 50), horizontal: num(r.horizontal, 0),
      vertical: num(r.vertical, 0) };
  }
  if (r.type === 'shape' && typeof r.d === 'string') return { type: 'shape', d: r.d, margin: num(r.margin, 6) };
  return { type: 'none' };
}

/** The engine's text record with every missing field at its default. */
export function readTextMeta(record: Record<string, unknown>): TextMeta {
  const d = newTextMeta(typeof record.family === 'string' ? record.family : '');
  const kerning = Array.isArray(record.kerning) ? record.kerning.map((k) => num(k, 0)) : [];
  const align = record.align === 'center' || record.align === 'right' ? record.align : 'left';
  return {
    ...d,
    content: typeof record.content === 'string' ? record.content : '',
    size: num(record.size, d.size), weight: num(record.weight, 400), italic: record.italic === true,
    tracking: num(record.tracking, 0), kerning, align,
    leading: typeof record.leading === 'number' && Number.isFinite(record.leading) ? record.leading : null,
    width: num(record.width, 100), slant: num(record.slant, 0),
    layout: readLayout(record.layout), distort: readDistort(record.distort),
  };
}

/** The meta as the engine stores it: automatic leading is left out. */
export function metaRecord(meta: TextMeta): Record<string, unknown> {
  const { leading, ...rest } = meta;
  return leading === null ? { ...rest } : { ...rest, leading };
}

/** The arguments of `text_outline` for the meta; the weight goes as a whole number. */
export function outlineRequest(meta: TextMeta): { req: Record<string, unknown>; layout: TextLayout; distort: TextDistort } {
  const req = nativeRecord({
    text: meta.content, family: meta.family, size: meta.size, weight: meta.weight, italic: meta.italic,
    tracking: meta.tracking, kerning: meta.kerning, leading: meta.leading, align: meta.align,
    width: meta.width, slant: meta.slant,
  }, ['weight']);
  return { req, layout: meta.layout, distort: meta.distort };
}

/** The key of one outline request: equal keys give equal outlines. */
export const outlineKey = (meta: TextMeta): string => JSON.stringify(outlineRequest(meta));

// ----- the Text panel's fields

const parsed = (text: string): number => (text.trim() === '' ? Number.NaN : Number(text));

/** Size, radius and sweep: empty, zero or not a number gives 1. */
export function positiveField(text: string): number {
  const n = parsed(text);
  return Number.isFinite(n) && n !== 0 ? n : 1;
}

/** Tracking and offsets: not a number gives 0. */
export function numberField(text: string): number {
  const n = parsed(text);
  return Number.isFinite(n) ? n : 0;
}

/** Leading: blank is automatic (null), not a number gives 0, never below 0. */
export function leadingField(text: string): number | null {
  if (text.trim() === '') return null;
  return Math.max(0, numberField(text));
}

/** A clamped field; not a number gives the value nearest `fallback`. */
export function clampedField(text: string, lo: number, hi: number, fallback: number): number {
  const n = parsed(text);
  return Math.min(hi, Math.max(lo, Number.isFinite(n) ? n : fallback));
}

// ----- kerning

/** The kerning list with entry `index` set, padded with zeros up to it. */
export function withKerning(kerning: readonly number[], index: number, value: number): number[] {
  const out = kerning.slice();
  while (out.length <= index) out.push(0);
  out[index] = Number.isFinite(value) ? value : 0;
  return out;
}

export const adjustedCount = (kerning: readonly number[]): number => kerning.filter((k) => k !== 0).length;

export interface KerningCell {
  char: string;
  /** The character's entry: every character of the content counts, line feeds included. */
  index: number;
}

/** The kerning panel's rows: one per line, a cell per character (by code point). */
export function kerningRows(content: string): KerningCell[][] {
  const rows: KerningCell[][] = [[]];
  let index = 0;
  for (const ch of content) {
    if (ch === '\n') rows.push([]);
    else rows[rows.length - 1].push({ char: ch, index });
    index += 1;
  }
  return rows;
}

// ----- fonts in style sheets

/** A CSS string of any text: quotes and backslashes escaped, line breaks as hex escapes. */
export function cssString(text: string): string {
  return `"${text.replace(/[\\"]/g, '\\$&').replace(/[\n\r\f]/g, (c) => `\\${c.charCodeAt(0).toString(16)} `)}"`;
}

/** A family in a CSS font list. */
export const cssFamily = cssString;
