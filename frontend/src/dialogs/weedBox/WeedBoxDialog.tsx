import * as Dialog from '@radix-ui/react-dialog';
import { useState } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { dialogSlice } from '../../store/slices';
import { fromPx, toPx } from '../../store/units';

/** A length field's value in pixels: negative or unparsable input is 0. */
function lengthPx(text: string, unit: 'in' | 'mm'): number {
  const v = Number(text);
  return text.trim() !== '' && Number.isFinite(v) && v > 0 ? toPx(v, unit) : 0;
}

/** The Weed box dialog, mounted while `weedBoxOpen` is set. */
export function WeedBoxDialog() {
  const open = useEditorStore((s) => s.weedBoxOpen);
  if (!open) return null;
  return <WeedBoxBody />;
}

function WeedBoxBody() {
  const store = useStore();
  const state = useEditorStore(dialogSlice);
  const unit = store.unit;
  const editor = store.editor;
  const ids = state.selectedIds.length ? state.selectedIds : state.selectedId !== null ? [state.selectedId] : [];
  const [offset, setOffset] = useState(unit === 'in' ? '0.25' : '6');
  const [radius, setRadius] = useState('0');
  const [separate, setSeparate] = useState(false);
  const [placeNext, setPlaceNext] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const close = () => store.setDialogOpen('weedBoxOpen', false);
  const several = ids.length > 1;
  const separateBoxes = several && separate;
  const step = unit === 'in' ? 0.05 : 1;

  const b = editor.selectionBounds(ids);
  const off = lengthPx(offset, unit);
  const fmt = (px: number) => fromPx(px, unit).toFixed(2);
  let live: { text: string; error: boolean } | null = null;
  if (!b || b.length !== 4) {
    live = { text: 'Nothing to wrap yet. Add some objects first.', error: true };
  } else if (!separateBoxes) {
    const [x0, y0, x1, y1] = [b[0] - off, b[1] - off, b[2] + off, b[3] + off];
    live = x0 < 0 || y0 < 0 || x1 > editor.width || y1 > editor.height
      ? { text: 'The border extends past the artboard. Reduce the offset or enlarge the artboard.', error: true }
      : { text: `Border: ${fmt(x1 - x0)} × ${fmt(y1 - y0)} ${unit}`, error: false };
  }

  const add = () => {
    const boxes = Array.from(editor.addWeedBox(ids, off, lengthPx(radius, unit), separateBoxes));
    if (!boxes.length) { setError('Nothing to wrap. Add or select some objects first.'); return; }
    store.setSelection(boxes);
    store.bump();
    close();
    if (boxes.length === 1 && !separateBoxes && placeNext) store.startWeedLines(boxes[0], ids, 0);
  };
  return (
    <Dialog.Root open onOpenChange={(o) => !o && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-weed-box">
          <Dialog.Title className="pm-dialog-title">Weed box</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">
            {ids.length ? 'Add a cut border around the selection.' : 'Add a cut border around everything on the artboard.'}
            {' '}The excess vinyl inside the border lifts away in one piece, or in panels when weed lines are placed across it.
          </Dialog.Description>
          <div className="pm-form-grid">
            <label htmlFor="pm-weed-offset">Offset ({unit})</label>
            <input id="pm-weed-offset" type="number" min={0} step={step} value={offset}
              onChange={(e) => { setOffset(e.target.value); setError(null); }} />
            <label htmlFor="pm-weed-radius">Corner radius ({unit})</label>
            <input id="pm-weed-radius" type="number" min={0} step={step} value={radius}
              onChange={(e) => { setRadius(e.target.value); setError(null); }} />
          </div>
          {several && (
            <label className="pm-check">
              <input type="checkbox" checked={separate} onChange={(e) => setSeparate(e.target.checked)} />
              Separate box around each object
            </label>
          )}
          {!separateBoxes && (
            <label className="pm-check">
              <input type="checkbox" checked={placeNext} onChange={(e) => setPlaceNext(e.target.checked)} />
              Place weed lines next
            </label>
          )}
          {live && (live.error
            ? <p className="pm-error-line" role="alert">{live.text}</p>
            : <p className="pm-dialog-note">{live.text}</p>)}
          {error && <p className="pm-error-line" role="alert">{error}</p>}
          <div className="pm-dialog-buttons">
            <button type="button" className="pm-button" onClick={close}>Cancel</button>
            <button type="button" className="pm-button pm-button-primary" disabled={!b || b.length !== 4} onClick={add}>Add weed box</button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
