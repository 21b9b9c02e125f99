// The Dash pattern dialog's logic: presets, steps in the document unit and
// the lengths each change sends.
import type { Unit } from '../../engine/records';
import { fromPx, PX_PER_MM, toPx } from '../../store/units';

export const DASH_PRESETS: readonly { label: string; mm: readonly number[] }[] = [
  { label: 'Solid', mm: [] }, { label: 'Dashed', mm: [3, 1.5] }, { label: 'Dotted', mm: [0.5, 1.5] },
  { label: 'Dash-dot', mm: [6, 1.5, 0.5, 1.5] }, { label: 'Long dash', mm: [10, 3] },
  { label: 'Short-long', mm: [2, 1.5, 6, 1.5] },
];

export const DESCRIPTION = 'Steps alternate between dash and gap, and the whole sequence repeats along the line. '
  + 'Add as many as you like to build a compound rhythm.';
export const EMPTY_TEXT = 'Solid line. Add a step to make it dashed.';

export function roundTo(n: number, decimals: number): string {
  return String(Number(n.toFixed(decimals)));
}

/** Steps as the dialog's fields show them: px lengths in the unit, four decimals. */
export function stepsFromPx(px: ArrayLike<number>, unit: Unit): string[] {
  return Array.from(px, (v) => roundTo(fromPx(v, unit), 4));
}

export function presetSteps(mm: readonly number[], unit: Unit): string[] {
  return stepsFromPx(mm.map((v) => v * PX_PER_MM), unit);
}

/** The lengths sent for the steps: those that are numbers of at least 0, in px. */
export function stepsToPx(steps: readonly string[], unit: Unit): number[] {
  const out: number[] = [];
  for (const s of steps) {
    if (s.trim() === '') continue;
    const n = Number(s);
    if (Number.isFinite(n) && n >= 0) out.push(toPx(n, unit));
  }
  return out;
}

export const stepLabel = (i: number): string => `${i % 2 === 0 ? 'Dash' : 'Gap'} ${Math.floor(i / 2) + 1}`;

export const addStepValue = (unit: Unit): string => (unit === 'mm' ? '1.5' : '0.06');

/** The note under an odd number of steps, else null. */
export function oddNote(count: number): string | null {
  if (count % 2 === 0) return null;
  return `An odd number of steps repeats to an even one, so this reads as ${count === 1 ? 'equal dashes and gaps'
    : 'the list twice'}.`;
}

/** The Line section's summary of a dash: lengths in the unit (three decimals) and the unit, or "Solid". */
export function dashSummary(px: ArrayLike<number>, unit: Unit): string {
  if (!px.length) return 'Solid';
  return `${Array.from(px, (v) => roundTo(fromPx(v, unit), 3)).join(' ')} ${unit}`;
}
