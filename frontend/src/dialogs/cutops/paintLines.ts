// The Silhouette and Invert panels' sentences and the values they send.

export function silhouetteCountLine(count: number): string {
  if (count === 0) return 'Select at least one object.';
  return `${count} ${count === 1 ? 'object' : 'objects'} selected.`;
}

/** What the panel shows when the engine made nothing. */
export function silhouetteEmptyLine(gapPx: number): string {
  return gapPx > 0 ? 'Nothing in the selection draws a line or encloses an area.'
    : 'Nothing in the selection encloses an area. Open paths need a stroke to contribute, or set a gap.';
}

export type InvertMode = 'shape' | 'border' | 'artboard';

export const INVERT_MODES: readonly { mode: InvertMode; label: string }[] = [
  { mode: 'shape', label: 'Inside the artwork only' },
  { mode: 'border', label: 'Out to a border around the artwork' },
  { mode: 'artboard', label: 'Out to the whole artboard' },
];

/** A length field as sent: not finite or not above 0 is 0; the artboard mode always 0. */
export function invertValuePx(mode: InvertMode, text: string, toPx: (v: number) => number): number {
  if (mode === 'artboard') return 0;
  const v = text.trim() === '' ? Number.NaN : Number(text);
  return Number.isFinite(v) && v > 0 ? toPx(v) : 0;
}

export function keepOriginalsNote(whiteOnBlack: boolean): string {
  return 'The originals stay, stacked above the result.'
    + (whiteOnBlack ? ' Black artwork will not show on the black artboard.' : '');
}
