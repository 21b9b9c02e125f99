import { useRef, useState } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import type { WeedSession } from '../../store/state';
import { fromPx, toPx } from '../../store/units';
import { FloatingPanel } from '../FloatingPanel';
import { addLine, applyWeedLines, type Axis, linesText, type WeedLine } from './weedLines';

const START = { left: 120, top: 120 };

/** The floating Weed lines panel, mounted while a weed-line session is set. */
export function WeedLinesPanel() {
  const weedSession = useEditorStore((s) => s.weedSession);
  if (!weedSession) return null;
  return <WeedLinesBody session={weedSession} />;
}

function WeedLinesBody({ session }: { session: WeedSession }) {
  const store = useStore();
  const unit = store.unit;
  const lines = session.lines as WeedLine[];
  const [place, setPlace] = useState(START);
  const drag = useRef<{ x: number; y: number; left: number; top: number } | null>(null);
  const [clearance, setClearance] = useState(() => String(+fromPx(session.gap, unit).toFixed(4)));

  const setLines = (next: WeedLine[], selected: number | null) =>
    store.setWeedSession({ ...session, lines: next, selected });
  const add = (axis: Axis) => {
    const line = addLine(lines, session.rect, axis);
    setLines([...lines, line], line.id);
  };
  const changeClearance = (text: string) => {
    setClearance(text);
    const v = Number(text);
    if (text.trim() === '' || !Number.isFinite(v) || v < 0) return;
    const kept = { lines: session.lines, selected: session.selected };
    if (store.startWeedLines(session.boxId, session.ids, toPx(v, unit))) {
      const fresh = store.getState().weedSession!;
      store.setWeedSession({ ...fresh, ...kept });
    }
  };
  const apply = () => applyWeedLines(store);
  const onKey = (e: React.KeyboardEvent) => {
    if (e.key === 'Enter' && lines.length) apply();
    if (e.key === 'Escape') store.endWeedLines();
  };
  const startDrag = (e: React.PointerEvent) => {
    drag.current = { x: e.clientX, y: e.clientY, ...place };
    (e.target as HTMLElement).setPointerCapture(e.pointerId);
  };
  const moveDrag = (e: React.PointerEvent) => {
    const d = drag.current;
    if (d) setPlace({ left: d.left + e.clientX - d.x, top: d.top + e.clientY - d.y });
  };
  return (
    <FloatingPanel label="Weed lines" closeLabel="Cancel" onClose={store.endWeedLines} className="pm-weed-lines"
      style={place} onKeyDown={onKey}
      headerProps={{ onPointerDown: startDrag, onPointerMove: moveDrag, onPointerUp: () => { drag.current = null; } }}>
      <div className="pm-array-types">
        <button type="button" className="pm-button" onClick={() => add('h')}>Add horizontal</button>
        <button type="button" className="pm-button" onClick={() => add('v')}>Add vertical</button>
      </div>
      <label className="pm-array-field">
        <span>Clearance ({unit})</span>
        <input type="number" aria-label={`Clearance (${unit})`} min={0} step={unit === 'in' ? 0.01 : 0.25}
          value={clearance} onChange={(e) => changeClearance(e.target.value)} />
      </label>
      <p className="pm-dialog-text" role="status">{linesText(lines)}</p>
      <p className="pm-dialog-note">Drag a line to move it, or drag one out of the box to remove it. Pull a new line from the box's edge. Each line is cut only across the waste and stops at the artwork.</p>
      <div className="pm-dialog-buttons">
        <button type="button" className="pm-button" onClick={store.endWeedLines}>Cancel (Esc)</button>
        <button type="button" className="pm-button pm-button-primary" disabled={!lines.length} onClick={apply}>Apply (Enter)</button>
      </div>
    </FloatingPanel>
  );
}
