// What the Favicon set dialog renders and sends: sizes, backgrounds, padding.

/** Every icon written, smallest first. */
export const ICON_SIZES = [16, 32, 48, 180, 192, 512] as const;
/** The icons shown in the dialog. */
export const PREVIEW_SIZES = [16, 32, 180] as const;
export const PREVIEW_DELAY_MS = 140;
export const PADDING_MAX = 40;
export const PADDING_STEP = 5;
export const DEFAULT_COLOR = '#ffffff';

// iOS composites a see-through touch icon on black, so this one is always filled.
const APPLE_TOUCH = 180;

export interface FaviconLook {
  /** Whole percent, 0 to 40. */
  padding: number;
  solid: boolean;
  /** "#rrggbb". */
  color: string;
}

export const DEFAULT_LOOK: FaviconLook = { padding: 10, solid: false, color: DEFAULT_COLOR };

/** The opaque part of an engine colour ("#rrggbb" or "#rrggbbaa"), lower case; null when there is none. */
function opaque(color: string | null | undefined): string | null {
  const m = /^#([0-9a-f]{6})(?:[0-9a-f]{2})?$/i.exec(color?.trim() ?? '');
  return m ? `#${m[1].toLowerCase()}` : null;
}

/** The fill of one icon: the solid colour, else none but for the Apple touch icon on a coloured artboard. */
export function iconBackground(size: number, look: FaviconLook, artboard: string | null | undefined): string | null {
  if (look.solid) return look.color;
  return size === APPLE_TOUCH ? opaque(artboard) : null;
}

/** The manifest's colour: the solid one, else the artboard's, else white. */
export function manifestBackground(look: FaviconLook, artboard: string | null | undefined): string {
  if (look.solid) return opaque(look.color) ?? DEFAULT_COLOR;
  return opaque(artboard) ?? DEFAULT_COLOR;
}

/** A typed padding: not a whole number keeps the current value; others are clamped to 0–40. */
export function typedPadding(text: string, current: number): number {
  const t = text.trim();
  if (!/^[-+]?\d+$/.test(t)) return current;
  return Math.min(PADDING_MAX, Math.max(0, Number(t)));
}

/** The ids rendered: the given ones, else the selection; none means the whole artboard. */
export function scopeIds(given: readonly number[] | null, selected: readonly number[]): number[] {
  return given !== null ? [...given] : [...selected];
}

/** The head of the result line; the dialog adds the pasting hint with its code parts. */
export function writtenText(names: readonly string[]): string {
  return `Wrote ${names.length} files: ${names.join(', ')}.`;
}
