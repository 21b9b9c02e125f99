// The Offset path panel's logic: the distance's defaults and checks, one
// preview through the engine, and the sentences under the fields.
import type { Editor } from '../../engine/editor';
import type { Unit } from '../../engine/records';
import { toPx } from '../../store/units';

export type OffsetJoin = 'miter' | 'round' | 'bevel';

export const JOINS: { join: OffsetJoin; label: string }[] = [
  { join: 'miter', label: 'Sharp (miter)' }, { join: 'round', label: 'Rounded' }, { join: 'bevel', label: 'Beveled' },
];

export const NOTHING_TO_OFFSET = 'Nothing to offset. Check the distance.';

export interface OffsetFields {
  /** In the document unit; NaN when not a number. */
  distance: number;
  join: OffsetJoin;
  blackout: boolean;
}

export function defaultOffsetFields(unit: Unit): OffsetFields {
  return { distance: unit === 'mm' ? 2 : 0.1, join: 'miter', blackout: false };
}

export function distanceStep(unit: Unit): number {
  return unit === 'mm' ? 1 : 0.05;
}

export type OffsetPreview = { id: number; note: string } | { error: string };

/** A new preview object for `source`; the caller removes the previous one first. */
export function buildOffsetPreview(editor: Editor, source: number, fields: OffsetFields, unit: Unit): OffsetPreview {
  const d = fields.distance;
  if (!Number.isFinite(d) || d === 0) return { error: 'Enter a non-zero distance.' };
  const id = editor.offsetPath(source, toPx(d, unit), fields.join, fields.blackout);
  if (id === undefined) {
    return { error: d < 0 ? 'That inward offset collapses the shape. Try a smaller one.' : 'That offset produced nothing.' };
  }
  return { id, note: d < 0 ? 'Shrinking inward.' : 'Growing outward.' };
}
