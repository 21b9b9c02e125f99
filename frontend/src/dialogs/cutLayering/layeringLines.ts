// The Cut Layering dialog's methods, sentences and options record.
import { toPx } from '../../store/units';
import { nearestIndex } from './colorMatch';

export type LayerMethod = 'vinyl' | 'htv' | 'stacked' | 'pen';

export const METHODS: readonly { method: LayerMethod; label: string; mode: 'knockout' | 'stack'; gapMm: number;
  hint: string }[] = [
  { method: 'vinyl', label: 'Layered vinyl', mode: 'knockout', gapMm: 0.3,
    hint: 'Each color is cut out of the ones beneath it, with a hairline of backing between them so two colors '
      + 'never foul when laid up.' },
  { method: 'htv', label: 'Layered HTV', mode: 'knockout', gapMm: -0.5,
    hint: 'Each color is cut out of the ones beneath it, but the upper color overlaps the edge of the hole, so the '
      + 'seam is hidden when pressed.' },
  { method: 'stacked', label: 'Stacked HTV', mode: 'stack', gapMm: 0,
    hint: 'Every color is cut whole and pressed on top of the last. Simplest to assemble; builds up thickness where '
      + 'colors stack.' },
  { method: 'pen', label: 'Pen drawing', mode: 'knockout', gapMm: 0,
    hint: 'Each color is cut out of the ones beneath it with no gap, so no two markers draw on the same spot.' },
];

/** A default gap in millimetres as the field shows it in the unit. */
export function gapText(mm: number, unit: 'in' | 'mm'): string {
  return unit === 'in' ? String(Number((mm / 25.4).toFixed(3))) : String(Number(mm.toFixed(2)));
}

export interface LayerEntry {
  layerId: number | null;
  objectId: number | null;
  marksId: number | null;
  empty: boolean;
  color: string;
  name: string;
}
export interface LayerReport {
  layers: LayerEntry[];
  skipped: number[];
}

/** How many layers the colours make: one per distinct chart entry they land on, else one each. */
export function layerCount(colors: readonly string[], chart: readonly { hex: string }[] | null): number {
  if (!chart || !chart.length) return colors.length;
  return new Set(colors.map((c) => chart[nearestIndex(c, chart)].hex.toLowerCase())).size;
}

export function summaryLine(selected: number, colors: number, layers: number, charted: boolean): string {
  const head = selected ? `${selected} ${selected === 1 ? 'selected object' : 'selected objects'}` : 'Whole artboard';
  const merged = charted && layers !== colors ? ` matched to ${layers}` : '';
  return `${head}, ${colors} ${colors === 1 ? 'color' : 'colors'}${merged} → ${layers} ${layers === 1 ? 'layer' : 'layers'}`;
}

export const COVERED_TAIL = ' was completely covered by the colors above it, so there is nothing of it to cut.';

export function skippedLine(n: number): string {
  return n === 1 ? '1 object has no fill or stroke and was left as it was.'
    : `${n} objects have no fill or stroke and were left as they were.`;
}

export function nothingLine(skipped: number): string {
  return skipped ? 'Nothing here has a color to cut from: these objects have no fill and no stroke.'
    : 'Nothing to layer. Select some artwork, or clear the selection to layer the whole artboard.';
}

/** A length field in px: not a number counts as `fallback`. */
export function fieldPx(text: string, unit: 'in' | 'mm', fallback: number): number {
  const v = text.trim() === '' ? Number.NaN : Number(text);
  if (!Number.isFinite(v)) return fallback;
  return toPx(v, unit);
}
