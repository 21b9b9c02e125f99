// The Boolean fly-out's entries: Union needs one object, the others two;
// Knockout opens its dialog.
import { type LucideIcon, Scan, SquaresExclude, SquaresIntersect, SquaresSubtract, SquaresUnite } from 'lucide-react';
import type { EditorStore } from '../../store/editorStore';
import { type BooleanOp, type BooleanOutcome, foldSelection, unionSelection, unionTitle } from './booleanActions';

export interface BooleanItem {
  label: string;
  title: string;
  icon: LucideIcon;
  run?: () => void;
}

export function booleanItems(store: EditorStore, selected: readonly number[]): BooleanItem[] {
  const ids = [...selected];
  const apply = (outcome: BooleanOutcome) => {
    if (!outcome.changed) return;
    store.setSelection(outcome.selection);
    store.bump();
  };
  const union = () => apply(unionSelection(store.editor, ids));
  const fold = (op: BooleanOp) => () => apply(foldSelection(store.editor, ids, op));
  const two = ids.length >= 2;
  return [
    { label: 'Union', title: unionTitle(ids.length), icon: SquaresUnite, run: ids.length ? union : undefined },
    { label: 'Intersect', title: 'Intersect', icon: SquaresIntersect, run: two ? fold('intersect') : undefined },
    { label: 'Difference', title: 'Difference', icon: SquaresSubtract, run: two ? fold('difference') : undefined },
    { label: 'Exclude', title: 'Exclude', icon: SquaresExclude, run: two ? fold('exclude') : undefined },
    { label: 'Knockout', title: 'Knockout', icon: Scan,
      run: two ? () => store.setDialogOpen('knockoutOpen', true) : undefined },
  ];
}
