// The Boolean fly-out's operations on the selection. They leave committing
// to the caller and say whether anything changed.
import type { Editor } from '../../engine/editor';

export type BooleanOp = 'intersect' | 'difference' | 'exclude';

export interface BooleanOutcome {
  changed: boolean;
  selection: number[];
}

/** The ids in stacking order, bottom first (unknown ids dropped). */
export function inStackOrder(editor: Editor, ids: readonly number[]): number[] {
  const wanted = new Set(ids);
  return editor.objectSummaries().map((s) => s.id).filter((id) => wanted.has(id));
}

/** "Union": one object welds its own outlines, several are united into one. */
export function unionSelection(editor: Editor, ids: readonly number[]): BooleanOutcome {
  if (ids.length === 1) return { changed: editor.weldSelf(ids[0]), selection: [ids[0]] };
  const made = editor.unionAll(ids);
  return made === undefined ? { changed: false, selection: [...ids] } : { changed: true, selection: [made] };
}

/** Folds the operation pairwise over the selection in stacking order, stopping when a step yields nothing. */
export function foldSelection(editor: Editor, ids: readonly number[], op: BooleanOp): BooleanOutcome {
  const order = inStackOrder(editor, ids);
  if (order.length < 2) return { changed: false, selection: [...ids] };
  let acc: number | undefined = order[0];
  let steps = 0;
  for (const next of order.slice(1)) {
    acc = editor.booleanOp(acc, next, op);
    if (acc === undefined) break;
    steps += 1;
  }
  return { changed: steps > 0, selection: acc === undefined ? [] : [acc] };
}

/** The Union item's tooltip. */
export function unionTitle(count: number): string {
  return count === 1 ? 'Weld overlapping outlines within this object' : 'Union';
}
