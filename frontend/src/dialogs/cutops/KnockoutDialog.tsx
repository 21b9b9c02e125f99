import * as Dialog from '@radix-ui/react-dialog';
import { useState } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { dialogSlice } from '../../store/slices';
import { toPx } from '../../store/units';
import { errorText, selectionIds } from './cutopsFields';

const HELP = 'The hole is cut this much larger than the piece that fills it, so two colors never touch when they '
  + 'are weeded and laid up. Zero cuts them flush.';

/** The count line under the Gap field. */
export function knockoutCountLine(count: number): string {
  if (count < 2) return 'Select at least two overlapping objects.';
  return `${count} objects selected. Each is cut by whatever overlaps it from above and trimmed to whatever it sits `
    + 'on, so the finished outline is the shape underneath. Anything left with nothing is removed.';
}

/** The Knockout dialog, mounted while `knockoutOpen` is set. */
export function KnockoutDialog() {
  const open = useEditorStore((s) => s.knockoutOpen);
  if (!open) return null;
  return <KnockoutBody />;
}

function KnockoutBody() {
  const store = useStore();
  const state = useEditorStore(dialogSlice);
  const unit = store.unit;
  const ids = selectionIds(state);
  const [gap, setGap] = useState(unit === 'in' ? '0.05' : '1');
  const [error, setError] = useState<string | null>(null);
  const close = () => store.setDialogOpen('knockoutOpen', false);
  const value = gap.trim() === '' ? Number.NaN : Number(gap);
  const valid = Number.isFinite(value) && value >= 0;

  const run = () => {
    if (!valid) return;
    try {
      const kept = Array.from(store.editor.knockout(ids, toPx(value, unit)));
      store.setSelection(kept);
      store.bump();
      close();
    } catch (e) {
      setError(errorText(e));
    }
  };
  return (
    <Dialog.Root open onOpenChange={(o) => !o && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog">
          <Dialog.Title className="pm-dialog-title">Knockout</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">
            Fit stacked shapes together into one flat piece: each object is cut out of the ones beneath it, and
            trimmed back to them so nothing hangs off the edge.
          </Dialog.Description>
          <div className="pm-form-grid">
            <label htmlFor="pm-knockout-gap">Gap ({unit})</label>
            <input id="pm-knockout-gap" type="number" min={0} step={unit === 'in' ? 0.01 : 0.25} value={gap}
              onChange={(e) => { setGap(e.target.value); setError(null); }}
              onKeyDown={(e) => { if (e.key === 'Enter') run(); }} />
          </div>
          <p className="pm-dialog-note">{HELP}</p>
          <p className="pm-dialog-note">{knockoutCountLine(ids.length)}</p>
          {error && <p className="pm-error-line" role="alert">{error}</p>}
          <div className="pm-dialog-buttons">
            <button type="button" className="pm-button" onClick={close}>Cancel</button>
            <button type="button" className="pm-button pm-button-primary" disabled={ids.length < 2 || !valid}
              onClick={run}>Knock out</button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
