// The Nest dialog's words: the selection hint and the summary of a result.
import type { Unit } from '../../engine/records';

export interface NestLeft { ids: number[]; name: string; reason: 'no_fit' | 'locked' | 'empty' | string }
export interface NestReport { moved: number[]; left: NestLeft[] }

export const NOTHING_SELECTED = 'Select objects on the canvas first. With nothing selected, everything on the artboard is nested.';
export const NOTHING_TO_NEST_SELECTION = 'Nothing to nest. The selected objects are hidden or have no outline.';
export const NOTHING_TO_NEST = 'Nothing to nest. Add some objects to the artboard first.';

export function selectionHint(count: number): string {
  if (count === 0) return NOTHING_SELECTED;
  if (count === 1) return 'Only the selected object is packed. Untick to nest everything on the artboard instead.';
  return `Only the ${count} selected objects are packed. Untick to nest everything on the artboard instead.`;
}

export function gapDefaults(unit: Unit): { value: number; step: number } {
  return unit === 'in' ? { value: 0.125, step: 0.025 } : { value: 3, step: 0.5 };
}

/** A field's number, at least 0; anything that does not parse reads as 0. */
export function gapValue(text: string): number {
  const v = Number(text);
  return Number.isFinite(v) && text.trim() !== '' ? Math.max(0, v) : 0;
}

const REASONS: { reason: string; one: string; many: string; tail: string }[] = [
  { reason: 'no_fit', one: 'One object did not fit and stayed where it was', many: ' objects did not fit and stayed where they were',
    tail: '. Reduce the gap, allow rotation, or enlarge the artboard and nest again.' },
  { reason: 'locked', one: 'One object is locked, so it stayed put and was packed around',
    many: ' objects are locked, so they stayed put and were packed around', tail: '.' },
  { reason: 'empty', one: 'One object has no outline to measure and was skipped',
    many: ' objects have no outline to measure and were skipped', tail: '.' },
];

/** The lines shown after a run; empty when the dialog just closes. */
export function summaryLines(report: NestReport, nestingSelection: boolean): string[] {
  if (report.moved.length === 0 && report.left.length === 0) {
    return [nestingSelection ? NOTHING_TO_NEST_SELECTION : NOTHING_TO_NEST];
  }
  const n = report.moved.length;
  const lines = [n === 0 ? 'Nothing was moved.' : n === 1 ? 'One object was nested.' : `${n} objects were nested.`];
  for (const r of REASONS) {
    const units = report.left.filter((l) => l.reason === r.reason);
    if (!units.length) continue;
    const head = units.length === 1 ? r.one : `${units.length}${r.many}`;
    lines.push(`${head}: ${units.map((u) => u.name).join(', ')}${r.tail}`);
  }
  return lines;
}
