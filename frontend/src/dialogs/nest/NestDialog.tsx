import * as Dialog from '@radix-ui/react-dialog';
import { useState } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { dialogSlice } from '../../store/slices';
import { fromPx, toPx } from '../../store/units';
import { gapDefaults, gapValue, type NestReport, selectionHint, summaryLines } from './nestSummary';

/** The Nest dialog, mounted while `nestOpen` is set. */
export function NestDialog() {
  const open = useEditorStore((s) => s.nestOpen);
  if (!open) return null;
  return <NestBody />;
}

function NestBody() {
  const store = useStore();
  const state = useEditorStore(dialogSlice);
  const unit = store.unit;
  const editor = store.editor;
  const selected = state.selectedIds.length ? state.selectedIds : state.selectedId !== null ? [state.selectedId] : [];
  const [selectedOnly, setSelectedOnly] = useState(true);
  const [keepClear, setKeepClear] = useState(true);
  const [rotate, setRotate] = useState(true);
  const defaults = gapDefaults(unit);
  const [gap, setGap] = useState(String(defaults.value));
  const [busy, setBusy] = useState(false);
  const [lines, setLines] = useState<string[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const nestingSelection = selectedOnly && selected.length > 0;
  const close = () => store.setDialogOpen('nestOpen', false);
  const change = <T,>(set: (v: T) => void) => (v: T) => { set(v); setLines(null); setError(null); };

  const run = () => {
    setBusy(true);
    // One tick so the busy state is drawn before the page thread is taken.
    setTimeout(() => {
      try {
        const report = editor.nestObjects(nestingSelection ? selected : [], toPx(gapValue(gap), unit), rotate,
          nestingSelection && keepClear) as unknown as NestReport;
        if (report.moved.length) store.bump();
        if (report.moved.length && !report.left.length) {
          store.setSelection(report.moved);
          close();
          return;
        }
        setLines(summaryLines(report, nestingSelection));
      } catch (e) {
        setError(e instanceof Error ? e.message : String(e));
      }
      setBusy(false);
    }, 0);
  };

  const fmt = (px: number) => fromPx(px, unit).toFixed(2);
  const done = lines !== null;
  return (
    <Dialog.Root open onOpenChange={(o) => !o && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-nest">
          <Dialog.Title className="pm-dialog-title">Nest</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">
            Packs the objects into the top-left corner of the artboard by their real outlines, so small parts sit in the
            gaps of large ones. Each object keeps its size and shape; Undo puts everything back.
          </Dialog.Description>
          <fieldset disabled={busy} className="pm-plain-fieldset">
            <label className="pm-check">
              <input type="checkbox" checked={selectedOnly && selected.length > 0} disabled={selected.length === 0}
                onChange={(e) => change(setSelectedOnly)(e.target.checked)} />
              Nest selected objects only
            </label>
            <p className="pm-dialog-note">{selectionHint(selected.length)}</p>
            {nestingSelection && <>
              <label className="pm-check">
                <input type="checkbox" checked={keepClear} onChange={(e) => change(setKeepClear)(e.target.checked)} />
                Keep clear of the other objects
              </label>
              <p className="pm-dialog-note">The objects that are not selected stay where they are and the nest keeps the gap from them too. Untick to ignore them, which may leave nested objects on top of them.</p>
            </>}
            <div className="pm-form-grid">
              <label htmlFor="pm-nest-rotation">Rotation</label>
              <select id="pm-nest-rotation" value={rotate ? 'allowed' : 'keep'}
                onChange={(e) => change(setRotate)(e.target.value === 'allowed')}>
                <option value="allowed">Allowed (turn objects to fit)</option>
                <option value="keep">Keep each object's orientation</option>
              </select>
              <label htmlFor="pm-nest-gap">Minimum gap ({unit})</label>
              <input id="pm-nest-gap" type="number" min={0} step={defaults.step} value={gap}
                onChange={(e) => change(setGap)(e.target.value)} />
            </div>
            <p className="pm-dialog-note">{rotate
              ? 'Each object is turned to whatever angle packs it highest and furthest left, trying the right angles first. The tightest option for cut parts.'
              : 'Objects move but never turn. For text, and for anything with a right way up.'}</p>
            <p className="pm-dialog-note">The space kept between objects and from the edge of the artboard ({fmt(editor.width)} × {fmt(editor.height)} {unit}).</p>
          </fieldset>
          {lines && <div className="pm-nest-summary" role="status">{lines.map((l) => <p key={l} className="pm-dialog-text">{l}</p>)}</div>}
          {error && <p className="pm-error-line" role="alert">{error}</p>}
          <div className="pm-dialog-buttons">
            <button type="button" className="pm-button" onClick={close} disabled={busy}>{done ? 'Close' : 'Cancel'}</button>
            <button type="button" className="pm-button pm-button-primary" onClick={run} disabled={busy}>
              {busy ? 'Nesting…' : done ? 'Nest again' : 'Nest'}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
