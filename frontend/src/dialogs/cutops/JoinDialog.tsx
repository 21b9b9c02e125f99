import * as Dialog from '@radix-ui/react-dialog';
import { useState } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { dialogSlice } from '../../store/slices';
import { toPx } from '../../store/units';
import { errorText, selectionIds } from './cutopsFields';
import { joinCountLine, joinedLine, type JoinedRecord, NOTHING_TO_JOIN } from './joinLines';

const HELP = 'How far apart two endpoints may sit and still count as the same point. Ends further apart than this '
  + 'are left unjoined rather than being bridged with a straight line nobody drew.';

/** The Join dialog, mounted while `joinOpen` is set. */
export function JoinDialog() {
  const open = useEditorStore((s) => s.joinOpen);
  if (!open) return null;
  return <JoinBody />;
}

function JoinBody() {
  const store = useStore();
  const state = useEditorStore(dialogSlice);
  const unit = store.unit;
  const ids = selectionIds(state);
  const [tolerance, setTolerance] = useState(unit === 'in' ? '0.1' : '2.5');
  const [line, setLine] = useState<{ text: string; error: boolean } | null>(null);
  const close = () => store.setDialogOpen('joinOpen', false);
  const value = tolerance.trim() === '' ? Number.NaN : Number(tolerance);
  const valid = Number.isFinite(value) && value >= 0;

  const join = () => {
    if (!valid) return;
    try {
      const joined = store.editor.joinPaths(ids, toPx(value, unit)) as JoinedRecord | undefined;
      if (!joined) { setLine({ text: NOTHING_TO_JOIN, error: true }); return; }
      store.setSelection([joined.id]);
      store.bump();
      if (joined.chains === 1 && joined.closed === 1) { close(); return; }
      setLine(joinedLine(joined));
    } catch (e) {
      setLine({ text: errorText(e), error: true });
    }
  };
  return (
    <Dialog.Root open onOpenChange={(o) => !o && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog" aria-describedby={undefined}>
          <Dialog.Title className="pm-dialog-title">Join</Dialog.Title>
          <div className="pm-form-grid">
            <label htmlFor="pm-join-tolerance">Tolerance ({unit})</label>
            <input id="pm-join-tolerance" type="number" min={0} step={unit === 'in' ? 0.005 : 0.1} value={tolerance}
              onChange={(e) => { setTolerance(e.target.value); setLine(null); }}
              onKeyDown={(e) => { if (e.key === 'Enter') join(); }} />
          </div>
          <p className="pm-dialog-note">{HELP}</p>
          <p className="pm-dialog-note">{joinCountLine(ids.length)}</p>
          {line && (line.error
            ? <p className="pm-error-line" role="alert">{line.text}</p>
            : <p className="pm-dialog-note" role="status">{line.text}</p>)}
          <div className="pm-dialog-buttons">
            <button type="button" className="pm-button" onClick={close}>Close</button>
            <button type="button" className="pm-button pm-button-primary" disabled={ids.length < 1 || !valid}
              onClick={join}>Join</button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
