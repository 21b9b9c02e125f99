import { useEffect, useRef, useState } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { FloatingPanel } from '../FloatingPanel';
import {
  buildOffsetPreview, defaultOffsetFields, distanceStep, JOINS, NOTHING_TO_OFFSET, type OffsetFields, type OffsetJoin,
} from './offsetPlan';

export const OFFSET_PREVIEW_DELAY_MS = 140;

/** The floating Offset path panel, mounted while `offsetOpen` is set. */
export function OffsetPanel() {
  const selectedId = useEditorStore((s) => (s.offsetOpen ? s.selectedId : null));
  if (selectedId === null) return null;
  return <OffsetPanelBody source={selectedId} />;
}

function OffsetPanelBody({ source }: { source: number }) {
  const store = useStore();
  const unit = store.unit;
  const editor = store.editor;
  const preview = useRef<number | null>(null);
  const [fields, setFields] = useState<OffsetFields>(() => defaultOffsetFields(unit));
  const [message, setMessage] = useState<{ text: string; error: boolean } | null>(null);

  const dropPreview = () => {
    if (preview.current !== null) editor.removeObject(preview.current);
    preview.current = null;
  };

  useEffect(() => {
    const timer = setTimeout(() => {
      dropPreview();
      const r = buildOffsetPreview(editor, source, fields, unit);
      if ('error' in r) setMessage({ text: r.error, error: true });
      else {
        preview.current = r.id;
        setMessage({ text: r.note, error: false });
      }
      store.refresh();
    }, OFFSET_PREVIEW_DELAY_MS);
    return () => clearTimeout(timer);
  }, [editor, store, source, fields, unit]);

  const cancel = () => {
    dropPreview();
    store.setDialogOpen('offsetOpen', false);
    store.refresh();
  };
  const apply = () => {
    const id = preview.current;
    if (id === null) {
      setMessage({ text: message?.error ? message.text : NOTHING_TO_OFFSET, error: true });
      return;
    }
    preview.current = null;
    store.setSelection([id]);
    store.bump();
    store.setDialogOpen('offsetOpen', false);
  };
  const distanceLabel = `Distance (${unit})`;
  return (
    <FloatingPanel label="Offset path" closeLabel="Cancel" onClose={cancel}>
      <div className="pm-array-fields">
        <label className="pm-array-field">
          <span>{distanceLabel}</span>
          <input type="number" aria-label={distanceLabel} autoFocus step={distanceStep(unit)}
            defaultValue={String(fields.distance)}
            onChange={(e) => {
              const v = e.target.value.trim() === '' ? Number.NaN : Number(e.target.value);
              setFields((f) => ({ ...f, distance: v }));
            }}
            onKeyDown={(e) => { if (e.key === 'Enter') apply(); }} />
        </label>
        <label className="pm-array-field">
          <span>Corners</span>
          <select aria-label="Corners" value={fields.join}
            onChange={(e) => setFields((f) => ({ ...f, join: e.target.value as OffsetJoin }))}>
            {JOINS.map((j) => <option key={j.join} value={j.join}>{j.label}</option>)}
          </select>
        </label>
        <label className="pm-check-field"
          title="Fill in counters and other holes, leaving one solid shape, the backing layer for layered vinyl">
          <input type="checkbox" checked={fields.blackout}
            onChange={(e) => setFields((f) => ({ ...f, blackout: e.target.checked }))} />
          <span>Blackout (fill holes)</span>
        </label>
      </div>
      {message && (message.error
        ? <p className="pm-error-line" role="alert">{message.text}</p>
        : <p className="pm-dialog-note">{message.text}</p>)}
      <div className="pm-dialog-buttons">
        <button type="button" className="pm-button" onClick={cancel}>Cancel</button>
        <button type="button" className="pm-button pm-button-primary" onClick={apply}>Offset</button>
      </div>
    </FloatingPanel>
  );
}
