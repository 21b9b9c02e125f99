// Pieces the tracing and line-art dialogs share: typed numbers brought into
// their field's range, image data addresses, and the status line's words.

export interface NumberRange {
  min: number;
  max: number;
  step?: number;
  /** Sent as a whole number: the native readers refuse a fraction. */
  integer?: boolean;
}

/**
 * A typed value inside its range: clamped, then rounded for whole-number
 * fields (rounding a clamped whole-bounded value stays in range); a value that
 * is not a finite number becomes the minimum.
 */
export function clampField(value: number, range: NumberRange): number {
  if (!Number.isFinite(value)) return range.min;
  const clamped = Math.min(range.max, Math.max(range.min, value));
  return range.integer ? Math.round(clamped) : clamped;
}

/** The text of a number field as a number; blank text is no number. */
export function parseTyped(text: string): number {
  return text.trim() === '' ? Number.NaN : Number(text);
}

/** The MIME type the traced image's data address carries. */
export function imageMime(path: string): string {
  const dot = path.lastIndexOf('.');
  const ext = dot < 0 ? '' : path.slice(dot + 1).toLowerCase();
  if (ext === 'png') return 'image/png';
  if (ext === 'bmp') return 'image/bmp';
  return 'image/jpeg';
}

/** "1 path", "3 paths"; with `separators`, "12,400 nodes". */
export function countText(n: number, word: string, separators = false): string {
  const shown = separators ? n.toLocaleString('en-US') : String(n);
  return `${shown} ${word}${n === 1 ? '' : 's'}`;
}

export interface StatusParts {
  counts: string;
  seconds: number | null;
  busySeconds: number | null;
  outOfDate: boolean;
  /** The words after ", settings changed" when nothing re-runs on its own. */
  manualHint: string | null;
}

/** The line beside the view buttons: counts, time, then what is happening. */
export function statusLine(p: StatusParts): string {
  let line = p.counts;
  if (p.seconds !== null) line += `, ${p.seconds.toFixed(1)}s`;
  if (p.busySeconds !== null) line += `, updating\u2026 ${p.busySeconds}s`;
  else if (p.outOfDate) line += `, settings changed${p.manualHint ? `, ${p.manualHint}` : ''}`;
  return line;
}

/** Pixels as inches, the way the hints speak of sizes. */
export function inches(px: number): string {
  return `${(px / 96).toFixed(2)}in`;
}

/** A PNG's pixel width from its header, or null when the bytes are no PNG. */
export function pngWidth(bytes: Uint8Array): number | null {
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (bytes.length < 24 || signature.some((b, i) => bytes[i] !== b)) return null;
  return ((bytes[16] << 24) >>> 0) + (bytes[17] << 16) + (bytes[18] << 8) + bytes[19];
}
