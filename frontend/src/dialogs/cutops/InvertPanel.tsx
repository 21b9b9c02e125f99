import { useState } from 'react';
import { FloatingPanel } from '../../panels/FloatingPanel';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { dialogSlice } from '../../store/slices';
import { toPx } from '../../store/units';
import { selectionIds, useBusyRun } from './cutopsFields';
import { INVERT_MODES, type InvertMode, invertValuePx, keepOriginalsNote } from './paintLines';

/** The floating Invert panel, mounted while `invertOpen` is set. */
export function InvertPanel() {
  const open = useEditorStore((s) => s.invertOpen);
  if (!open) return null;
  return <InvertBody />;
}

function InvertBody() {
  const store = useStore();
  const state = useEditorStore(dialogSlice);
  const { fillColor } = state;
  const unit = store.unit;
  const inch = unit === 'in';
  const ids = selectionIds(state);
  const [mode, setMode] = useState<InvertMode>('shape');
  const [closeGap, setCloseGap] = useState(inch ? '0.125' : '3');
  const [border, setBorder] = useState(inch ? '0.25' : '6');
  const [whitePaper, setWhitePaper] = useState(true);
  const [whiteOnBlack, setWhiteOnBlack] = useState(true);
  const [keep, setKeep] = useState(false);
  const { busy, error, run } = useBusyRun();
  const close = () => store.setDialogOpen('invertOpen', false);

  const apply = () => run(() => {
    const value = invertValuePx(mode, mode === 'shape' ? closeGap : border, (v) => toPx(v, unit));
    const made = store.editor.invertSelection(ids, keep, mode, value, whitePaper);
    store.editor.setFill(made, whiteOnBlack ? '#ffffff' : fillColor ?? '#000000');
    if (whiteOnBlack) store.editor.setBackground('#000000');
    store.setSelection([made]);
    store.bump();
    return null;
  });
  const gapLabel = `Close gaps in the outline up to (${unit})`;
  const borderLabel = `Border width (${unit})`;
  return (
    <FloatingPanel label="Invert" closeLabel="Close" onClose={close}>
      <p className="pm-dialog-note">Makes the negative of the selection: one shape covering what the artwork leaves
        bare. Plot it in a light color on dark stock and artwork drawn black on white reads the right way round.</p>
      <div className="pm-array-fields">
        <label className="pm-array-field">
          <span>Fill</span>
          <select aria-label="Fill" value={mode} onChange={(e) => setMode(e.target.value as InvertMode)}>
            {INVERT_MODES.map((m) => <option key={m.mode} value={m.mode}>{m.label}</option>)}
          </select>
        </label>
        {mode === 'shape' && (
          <label className="pm-array-field">
            <span>{gapLabel}</span>
            <input type="number" aria-label={gapLabel} min={0} step={inch ? 0.025 : 0.5} value={closeGap}
              onChange={(e) => setCloseGap(e.target.value)} />
          </label>
        )}
        {mode === 'border' && (
          <label className="pm-array-field">
            <span>{borderLabel}</span>
            <input type="number" aria-label={borderLabel} min={0} step={inch ? 0.05 : 1} value={border}
              onChange={(e) => setBorder(e.target.value)} />
          </label>
        )}
        {mode === 'artboard' && (
          <p className="pm-dialog-note">The literal negative: the whole background is filled, with the drawing left bare on it.</p>
        )}
        <label className="pm-check-field">
          <input type="checkbox" checked={whitePaper} onChange={(e) => setWhitePaper(e.target.checked)} />
          <span>Treat white as paper</span>
        </label>
        <label className="pm-check-field">
          <input type="checkbox" checked={whiteOnBlack} onChange={(e) => setWhiteOnBlack(e.target.checked)} />
          <span>Show as white on a black artboard</span>
        </label>
        <label className="pm-check-field">
          <input type="checkbox" checked={keep} onChange={(e) => setKeep(e.target.checked)} />
          <span>Keep original objects</span>
        </label>
        {keep && <p className="pm-dialog-note">{keepOriginalsNote(whiteOnBlack)}</p>}
      </div>
      {error && <p className="pm-error-line" role="alert">{error}</p>}
      <div className="pm-dialog-buttons">
        <button type="button" className="pm-button pm-button-primary" disabled={busy || ids.length === 0}
          onClick={apply}>{busy ? 'Inverting…' : 'Apply'}</button>
      </div>
    </FloatingPanel>
  );
}
