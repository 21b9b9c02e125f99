import * as Dialog from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import { useRef, useState } from 'react';
import type { EditorStore } from '../../store/editorStore';
import {
  addStepValue, DASH_PRESETS, DESCRIPTION, EMPTY_TEXT, oddNote, presetSteps, stepLabel, stepsFromPx, stepsToPx,
} from './dash';

/** Edits the dash of every target live; Cancel puts back each target's own earlier dash. */
export function DashDialog({ store, ids, onClose }: { store: EditorStore; ids: readonly number[]; onClose: () => void }) {
  const unit = store.unit;
  const editor = store.editor;
  const remembered = useRef(ids.map((id) => ({ id, dash: Array.from(editor.strokeDash(id)) })));
  const [steps, setSteps] = useState<string[]>(() => stepsFromPx(editor.strokeDash(ids[0]), unit));
  const done = useRef(false);
  const change = (next: string[]) => {
    setSteps(next);
    const px = stepsToPx(next, unit);
    for (const id of ids) editor.setStrokeDash(id, px);
    store.refresh();
  };
  const apply = () => {
    done.current = true;
    store.bump();
    onClose();
  };
  const cancel = () => {
    if (done.current) return;
    done.current = true;
    for (const { id, dash } of remembered.current) editor.setStrokeDash(id, dash);
    store.refresh();
    onClose();
  };
  const px = stepsToPx(steps, unit);
  const note = oddNote(steps.length);
  return (
    <Dialog.Root open onOpenChange={(open) => { if (!open) cancel(); }}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-dash-dialog">
          <Dialog.Title className="pm-dialog-title">Dash pattern</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">{DESCRIPTION}</Dialog.Description>
          <svg className="pm-dash-preview" viewBox="0 0 240 14" aria-hidden>
            <line x1={0} y1={7} x2={240} y2={7} stroke="currentColor" strokeWidth={2}
              strokeDasharray={px.length ? px.join(' ') : undefined} />
          </svg>
          <div className="pm-button-row">
            {DASH_PRESETS.map((p) => (
              <button key={p.label} type="button" onClick={() => change(presetSteps(p.mm, unit))}>{p.label}</button>
            ))}
          </div>
          {steps.length === 0 ? <p className="pm-muted">{EMPTY_TEXT}</p> : (
            <div className="pm-field-grid">
              {steps.map((s, i) => (
                <div key={i} className="pm-dash-step">
                  <label className="pm-field">
                    <span>{stepLabel(i)} ({unit})</span>
                    <input type="number" min={0} step={unit === 'mm' ? 0.5 : 0.02} value={s}
                      onChange={(e) => change(steps.map((x, k) => (k === i ? e.target.value : x)))}
                      onKeyDown={(e) => { if (e.key === 'Enter') apply(); }} />
                  </label>
                  <button type="button" className="pm-icon-button" aria-label="Remove this step" title="Remove this step"
                    onClick={() => change(steps.filter((_, k) => k !== i))}><X aria-hidden /></button>
                </div>
              ))}
            </div>
          )}
          {note && <p className="pm-muted pm-dash-note">{note}</p>}
          <div className="pm-button-row">
            <button type="button" onClick={() => change([...steps, addStepValue(unit)])}>Add step</button>
            {steps.length > 0 && <button type="button" onClick={() => change([])}>Clear</button>}
          </div>
          <div className="pm-dialog-buttons">
            <button type="button" onClick={cancel}>Cancel</button>
            <button type="button" className="pm-primary" onClick={apply}>Apply</button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
