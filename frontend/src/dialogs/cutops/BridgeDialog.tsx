import * as Dialog from '@radix-ui/react-dialog';
import clsx from 'clsx';
import { useEffect, useRef, useState } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { dialogSlice } from '../../store/slices';
import { toPx } from '../../store/units';
import { BRIDGE_SIDES, type BridgeReport, type BridgeSide, bridgeLines, WIDTH_ABOVE_ZERO } from './bridgeLines';
import { errorText, selectionIds } from './cutopsFields';

export const BRIDGE_PREVIEW_DELAY_MS = 120;

/** The Auto-bridge dialog, mounted while `bridgeOpen` is set. */
export function BridgeDialog() {
  const open = useEditorStore((s) => s.bridgeOpen);
  if (!open) return null;
  return <BridgeBody />;
}

function BridgeBody() {
  const store = useStore();
  const state = useEditorStore(dialogSlice);
  const editor = store.editor;
  const unit = store.unit;
  const [ids] = useState(() => selectionIds(state));
  const [side, setSide] = useState<BridgeSide>('top');
  const [width, setWidth] = useState(unit === 'in' ? '0.1' : '2.5');
  const [report, setReport] = useState<BridgeReport | null>(null);
  const [error, setError] = useState<string | null>(null);
  const open = useRef(false);

  useEffect(() => {
    editor.beginPreview();
    open.current = true;
    return () => {
      if (open.current) editor.endPreview(false);
      open.current = false;
    };
  }, [editor]);

  useEffect(() => {
    const timer = setTimeout(() => {
      editor.revertPreview();
      setReport(null);
      const v = width.trim() === '' ? Number.NaN : Number(width);
      if (!(Number.isFinite(v) && v > 0)) {
        setError(WIDTH_ABOVE_ZERO);
        store.refresh();
        return;
      }
      try {
        setReport(editor.autoBridge(ids, toPx(v, unit), side) as unknown as BridgeReport);
        setError(null);
      } catch (e) {
        editor.revertPreview();
        setError(errorText(e));
      }
      store.refresh();
    }, BRIDGE_PREVIEW_DELAY_MS);
    return () => clearTimeout(timer);
  }, [editor, store, ids, side, width, unit]);

  const close = () => {
    if (open.current) editor.endPreview(false);
    open.current = false;
    store.setDialogOpen('bridgeOpen', false);
    store.refresh();
  };
  const add = () => {
    if (!report?.changed.length) return;
    editor.endPreview(true);
    open.current = false;
    store.setSelection(report.changed);
    store.bump();
    store.setDialogOpen('bridgeOpen', false);
  };
  const widthLabel = `Width (${unit})`;
  const hint = BRIDGE_SIDES.find((s) => s.side === side)!.hint;
  return (
    <Dialog.Root open onOpenChange={(o) => !o && close()}>
      <Dialog.Portal>
        <Dialog.Content className="pm-dialog pm-dialog-side">
          <Dialog.Title className="pm-dialog-title">Auto-bridge</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">
            A stencil cut from one sheet loses the inside of every O and A. A bridge is a short strip of material
            left across the stroke around such a piece, so it stays attached, as stencil lettering does.
          </Dialog.Description>
          <div className="pm-form-grid">
            <span>Bridges</span>
            <div role="group" aria-label="Bridge side" className="pm-segmented">
              {BRIDGE_SIDES.map((s) => (
                <button key={s.side} type="button" title={s.title} aria-pressed={side === s.side}
                  className={clsx('pm-button', side === s.side && 'pm-button-primary')}
                  onClick={() => setSide(s.side)}>{s.label}</button>
              ))}
            </div>
          </div>
          <p className="pm-dialog-note">{hint}</p>
          <div className="pm-form-grid">
            <label htmlFor="pm-bridge-width">{widthLabel}</label>
            <input id="pm-bridge-width" type="number" min={0} step={unit === 'in' ? 0.01 : 0.25} value={width} autoFocus
              onChange={(e) => setWidth(e.target.value)} onKeyDown={(e) => { if (e.key === 'Enter') add(); }} />
          </div>
          <p className="pm-dialog-note">How wide each strip is. Wider bridges are sturdier; narrower ones show less in
            the painted result. Each bridge runs from the piece to the first clear region beyond the stroke.</p>
          {error && <p className="pm-error-line" role="alert">{error}</p>}
          {report && bridgeLines(report).map((line) => <p key={line} className="pm-dialog-note" role="status">{line}</p>)}
          <p className="pm-dialog-note">Text becomes plain paths once bridged. Weld overlapping letters first (Union on the
            text object), so a counter one letter leaves open is not read as enclosed by its neighbor.</p>
          <div className="pm-dialog-buttons">
            <button type="button" className="pm-button" onClick={close}>Cancel</button>
            <button type="button" className="pm-button pm-button-primary" disabled={!report?.changed.length}
              onClick={add}>Add bridges</button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
