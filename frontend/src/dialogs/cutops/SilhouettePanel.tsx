import { useEffect, useState } from 'react';
import { FloatingPanel } from '../../panels/FloatingPanel';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { dialogSlice } from '../../store/slices';
import { toPx } from '../../store/units';
import { selectionIds, useBusyRun } from './cutopsFields';
import { silhouetteCountLine, silhouetteEmptyLine } from './paintLines';

/** The floating Silhouette panel, mounted while `silhouetteOpen` is set. */
export function SilhouettePanel() {
  const open = useEditorStore((s) => s.silhouetteOpen);
  if (!open) return null;
  return <SilhouetteBody />;
}

function SilhouetteBody() {
  const store = useStore();
  const state = useEditorStore(dialogSlice);
  const { fillColor, strokeColor } = state;
  const unit = store.unit;
  const ids = selectionIds(state);
  const [keep, setKeep] = useState(true);
  const [gap, setGap] = useState('0');
  const [blackout, setBlackout] = useState(false);
  const [cutLine, setCutLine] = useState(false);
  const { busy, error, run } = useBusyRun();
  useEffect(() => setGap('0'), [unit]);
  const close = () => store.setDialogOpen('silhouetteOpen', false);

  const apply = () => run(() => {
    const v = gap.trim() === '' ? Number.NaN : Number(gap);
    const gapPx = Number.isFinite(v) && v > 0 ? toPx(v, unit) : 0;
    const made = store.editor.silhouetteSelection(ids, keep, blackout, gapPx, cutLine);
    if (made === undefined) return silhouetteEmptyLine(gapPx);
    if (cutLine) store.editor.setStrokeColor(made, strokeColor ?? '#000000');
    else store.editor.setFill(made, fillColor ?? '#000000');
    store.setSelection([made]);
    store.bump();
    return null;
  });
  const gapLabel = `Gap around the artwork (${unit})`;
  return (
    <FloatingPanel label="Silhouette" closeLabel="Close" onClose={close}>
      <p className="pm-dialog-note">Welds everything the selection paints, strokes included, into one new object placed under it.</p>
      <div className="pm-array-fields">
        <label className="pm-check-field">
          <input type="checkbox" checked={keep} onChange={(e) => setKeep(e.target.checked)} />
          <span>Keep original objects</span>
        </label>
        {!keep && <p className="pm-dialog-note">The originals are removed, and the silhouette takes their place.</p>}
        <label className="pm-array-field">
          <span>{gapLabel}</span>
          <input type="number" aria-label={gapLabel} min={0} step={unit === 'in' ? 0.05 : 1} value={gap}
            onChange={(e) => setGap(e.target.value)} />
        </label>
        <p className="pm-dialog-note">Grows the shape outward with rounded corners and joins lines closer together than
          twice the gap, so a line drawing becomes one solid outline: a sticker's cut line. Zero follows the ink exactly.</p>
        <label className="pm-check-field">
          <input type="checkbox" checked={blackout} onChange={(e) => setBlackout(e.target.checked)} />
          <span>Blackout (fill holes)</span>
        </label>
        <p className="pm-dialog-note">Fills counters and any opening the artwork encloses, leaving only the outer perimeter.</p>
        <label className="pm-check-field">
          <input type="checkbox" checked={cutLine} onChange={(e) => setCutLine(e.target.checked)} />
          <span>Make it a cut line (stroke only, no fill)</span>
        </label>
        <p className="pm-dialog-note">A stroked path in the current stroke color, named Cut line, instead of a filled shape.</p>
      </div>
      <p className="pm-dialog-note">{silhouetteCountLine(ids.length)}</p>
      {error && <p className="pm-error-line" role="alert">{error}</p>}
      <div className="pm-dialog-buttons">
        <button type="button" className="pm-button pm-button-primary" disabled={busy || ids.length === 0}
          onClick={apply}>{busy ? 'Welding…' : 'Apply'}</button>
      </div>
    </FloatingPanel>
  );
}
