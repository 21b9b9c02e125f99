import { useEffect } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { FloatingPanel } from '../FloatingPanel';
import { guideLabel, POSITIONS, restoreWarp, rewarp, type WarpPosition, type WarpSession } from './warpSession';

/** The floating Warp to path panel, shown while a warp session exists. */
export function WarpPanel() {
  const { warpSession, pickWarpPath } = useEditorStore((st) => ({ warpSession: st.warpSession,
    pickWarpPath: st.pickWarpPath }));
  const s = warpSession as WarpSession | null;
  if (!s) return null;
  return <WarpPanelBody session={s} picking={pickWarpPath} />;
}

function WarpPanelBody({ session: s, picking }: { session: WarpSession; picking: boolean }) {
  const store = useStore();
  const editor = store.editor;
  const { id, pathId, amount, fit, position, reverse, flip } = s;

  // Every setting (and a guide picked on the canvas) warps afresh from the original.
  useEffect(() => {
    const current = store.getState().warpSession as WarpSession | null;
    if (!current || current.pathId === null) return;
    const applied = rewarp(editor, current);
    store.setWarpSession({ ...current, applied });
  }, [store, editor, id, pathId, amount, fit, position, reverse, flip]);

  const change = (next: Partial<WarpSession>) => store.setWarpSession({ ...s, ...next });
  const cancel = () => {
    restoreWarp(editor, s);
    store.setWarpSession(null);
    store.refresh();
  };
  const apply = () => {
    store.setWarpSession(null);
    store.bump();
  };
  const guideName = pathId === null ? undefined
    : editor.objectSummaries().find((o) => o.id === pathId)?.name;
  const pickText = picking ? 'Click a path on the canvas…'
    : pathId === null ? 'Pick a path' : guideLabel(guideName, pathId);
  const pct = Math.round(amount * 100);
  const check = (label: string, on: boolean, set: (v: boolean) => void) => (
    <label className="pm-check-field">
      <input type="checkbox" checked={on} onChange={(e) => set(e.target.checked)} />
      <span>{label}</span>
    </label>
  );
  return (
    <FloatingPanel label="Warp to path" closeLabel="Cancel" onClose={cancel}>
      <div className="pm-array-fields">
        <button type="button" className="pm-button" title="Click an object on the canvas to bend this one around its outline"
          onClick={() => store.setPickWarpPath(!picking)}>{pickText}</button>
        <label className="pm-array-field">
          <span>{`Amount ${pct}%`}</span>
          <input type="range" aria-label="Amount" min={0} max={100} step={1} value={pct}
            onChange={(e) => change({ amount: Number(e.target.value) / 100 })} />
        </label>
        {check('Stretch to fit the path', fit, (v) => change({ fit: v }))}
        {!fit && (
          <label className="pm-array-field">
            <span>Position</span>
            <select aria-label="Position" value={position}
              onChange={(e) => change({ position: e.target.value as WarpPosition })}>
              {POSITIONS.map((p) => <option key={p.position} value={p.position}>{p.label}</option>)}
            </select>
          </label>
        )}
        {check('Reverse the path', reverse, (v) => change({ reverse: v }))}
        {check('Flip across the path', flip, (v) => change({ flip: v }))}
      </div>
      <p className="pm-dialog-note">
        {pathId === null ? 'Pick the path to bend this object around.'
          : `${editor.nodeCount(id)} nodes: a warp resamples the outline.`}
      </p>
      <div className="pm-dialog-buttons">
        <button type="button" className="pm-button" onClick={cancel}>Cancel</button>
        <button type="button" className="pm-button pm-button-primary" disabled={!s.applied} onClick={apply}>Apply</button>
      </div>
    </FloatingPanel>
  );
}
