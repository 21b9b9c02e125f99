// The Simplify nodes dialog's logic: the tolerance's defaults, one attempt
// from the originals, and the node count line.
import type { Editor } from '../../engine/editor';
import type { Unit } from '../../engine/records';
import { toPx } from '../../store/units';

export interface SimplifyFields {
  /** In the document unit; NaN when not a number. */
  tolerance: number;
  smooth: boolean;
}

export function defaultSimplifyFields(unit: Unit): SimplifyFields {
  return { tolerance: unit === 'mm' ? 0.25 : 0.01, smooth: true };
}

export function toleranceStep(unit: Unit): number {
  return unit === 'mm' ? 0.1 : 0.005;
}

export function nodeTotal(editor: Editor, ids: readonly number[]): number {
  return ids.reduce((n, id) => n + editor.nodeCount(id), 0);
}

/** "12 → 5 nodes (58% fewer)"; no percentage when nothing was removed. */
export function nodeCountLine(before: number, after: number): string {
  const line = `${before} → ${after} nodes`;
  if (after >= before || before === 0) return line;
  return `${line} (${Math.round(((before - after) / before) * 100)}% fewer)`;
}

/**
 * Puts the originals back (the caller opened a preview when the dialog
 * opened) and, for a tolerance above 0, simplifies every object; the node
 * total afterwards.
 */
export function simplifyAttempt(editor: Editor, ids: readonly number[], fields: SimplifyFields, unit: Unit): number {
  editor.revertPreview();
  if (Number.isFinite(fields.tolerance) && fields.tolerance > 0) {
    const tolerance = toPx(fields.tolerance, unit);
    for (const id of ids) editor.simplifyPath(id, tolerance, fields.smooth);
  }
  return nodeTotal(editor, ids);
}
