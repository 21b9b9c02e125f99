import { useEffect, useRef, useState } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { unitOf } from '../../store/slices';
import type { EditorStore } from '../../store/editorStore';
import { FloatingPanel } from '../FloatingPanel';
import {
  applyRoundSession, beginRoundSession, type CornerStyle, pickedLine, type RoundSession, sizeStep,
} from './roundSession';

// The style last used carries over to the next object's session.
let lastStyle: CornerStyle = 'round';

function session(store: EditorStore): RoundSession | null {
  return store.getState().roundSession as RoundSession | null;
}

/** A session left with a size above 0 is kept as one undo step. */
function endSession(store: EditorStore): void {
  const s = session(store);
  if (!s) return;
  store.setRoundSession(null);
  if (s.size > 0) store.bump();
}

/** Starts and ends the round tool's session as the tool and the selection change. */
function useRoundSession(store: EditorStore, tool: string, selectedId: number | null): void {
  const wasActive = useRef(false);
  useEffect(() => {
    if (tool !== 'round') {
      if (wasActive.current) endSession(store);
      wasActive.current = false;
      return;
    }
    wasActive.current = true;
    const current = session(store);
    if (current && current.id === selectedId) return;
    endSession(store);
    if (selectedId !== null) store.setRoundSession(beginRoundSession(store.editor, selectedId, lastStyle));
  }, [store, tool, selectedId]);
}

/** The floating Round corners panel, shown while the round tool has a session. */
export function RoundCornersPanel() {
  const store = useStore();
  // The session follows the selection only while the round tool is on.
  const { tool, selectedId, roundSession, unit } = useEditorStore((st) => ({ tool: st.tool,
    selectedId: st.tool === 'round' ? st.selectedId : null, roundSession: st.roundSession, unit: unitOf(st) }));
  useRoundSession(store, tool, selectedId);
  const s = roundSession as RoundSession | null;
  if (!s) return null;
  const chamfer = s.style === 'chamfer';
  const change = (next: Partial<RoundSession>) => {
    const updated = { ...s, ...next };
    if (next.style) lastStyle = next.style;
    applyRoundSession(store.editor, updated, unit);
    store.setRoundSession(updated);
  };
  const done = () => {
    endSession(store);
    store.setTool('select');
  };
  const title = chamfer ? 'Chamfer corners' : 'Round corners';
  const sizeLabel = `${chamfer ? 'Distance' : 'Radius'} (${unit})`;
  const styleButton = (style: CornerStyle, label: string, tip: string) => (
    <button type="button" className={s.style === style ? 'pm-segment-on' : undefined} title={tip}
      aria-pressed={s.style === style} onClick={() => change({ style })}>{label}</button>
  );
  return (
    <FloatingPanel label={title} closeLabel="Done" onClose={done} className="pm-corners-panel">
      <div className="pm-array-fields">
        <div className="pm-segmented">
          {styleButton('round', 'Round', 'Round with this radius')}
          {styleButton('chamfer', 'Chamfer', 'Cut straight across, this far back along each edge')}
        </div>
        <label className="pm-array-field">
          <span>{sizeLabel}</span>
          <SizeInput label={sizeLabel} step={sizeStep(unit)} size={s.size} onSize={(size) => change({ size })} />
        </label>
        <p className="pm-dialog-note">{pickedLine(s)}</p>
        <div className="pm-dialog-buttons">
          <button type="button" className="pm-button" onClick={() => change({ picked: s.corners.map((_, i) => i) })}>
            Select all</button>
          <button type="button" className="pm-button" onClick={() => change({ picked: [] })}>None</button>
        </div>
      </div>
      <p className="pm-dialog-note">
        {`Drag up or down on the canvas to scrub the ${chamfer ? 'distance' : 'radius'}. Click a corner to `
          + `${chamfer ? 'chamfer' : 'round'} only that one; Shift-click to add more.`}
      </p>
    </FloatingPanel>
  );
}

/** The size as typed; a scrub on the canvas writes its value back (to a thousandth). */
function SizeInput({ label, step, size, onSize }: { label: string; step: number; size: number;
  onSize: (size: number) => void }) {
  const [text, setText] = useState(String(size));
  useEffect(() => {
    setText((t) => {
      const typed = Number(t);
      return (Number.isFinite(typed) && typed > 0 ? typed : 0) === size ? t : String(Math.round(size * 1000) / 1000);
    });
  }, [size]);
  return (
    <input type="number" aria-label={label} min={0} step={step} value={text}
      onChange={(e) => {
        setText(e.target.value);
        const v = Number(e.target.value);
        onSize(Number.isFinite(v) && v > 0 ? v : 0);
      }} />
  );
}
