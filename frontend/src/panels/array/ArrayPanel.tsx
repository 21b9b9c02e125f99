import { CircleDashed, Grid3x3, MoveHorizontal, MoveVertical, Spline } from 'lucide-react';
import { type KeyboardEvent, useEffect, useRef, useState } from 'react';
import { setPanelKeyActions } from '../../canvas/keys';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { unitOf } from '../../store/slices';
import type { ArrayType } from '../../store/state';
import { FloatingPanel } from '../FloatingPanel';
import {
  arrayNotes, buildPreview, capture, type Captured, clampCount, defaultFields, type Preview, removePreview,
} from './arrayPlan';

export const PREVIEW_DELAY_MS = 140;

const TYPES: { type: ArrayType; title: string; Icon: typeof Grid3x3 }[] = [
  { type: 'x', title: 'Horizontal row', Icon: MoveHorizontal }, { type: 'y', title: 'Vertical column', Icon: MoveVertical },
  { type: 'xy', title: 'Grid', Icon: Grid3x3 }, { type: 'circle', title: 'Circular ring', Icon: CircleDashed },
  { type: 'path', title: 'Along a path', Icon: Spline },
];

/** The floating Array panel, mounted while `arrayOpen` is set. */
export function ArrayPanel() {
  const arrayOpen = useEditorStore((s) => s.arrayOpen);
  if (!arrayOpen) return null;
  return <ArrayPanelBody />;
}

function ArrayPanelBody() {
  const store = useStore();
  const { type, pathId, pickArrayPath, unit } = useEditorStore((s) => ({ type: s.arrayType, pathId: s.arrayPathId,
    pickArrayPath: s.pickArrayPath, unit: unitOf(s) }));
  const editor = store.editor;
  const captured = useRef<Captured | null>(null);
  if (!captured.current) {
    const s = store.getState();
    captured.current = capture(editor, s.selectedIds.length ? s.selectedIds : s.selectedId !== null ? [s.selectedId] : []);
  }
  const preview = useRef<Preview | null>(null);
  const [fields, setFields] = useState(() => defaultFields(unit));
  const [error, setError] = useState<string | null>(null);
  const [copies, setCopies] = useState(0);

  // The preview of the values last changed; `pending` while their 140 ms have not yet passed.
  const pending = useRef(true);
  const rebuild = () => {
    pending.current = false;
    const cap = captured.current!;
    removePreview(editor, cap, preview.current);
    preview.current = null;
    const r = buildPreview(editor, type, cap, { ...fields, pathId }, unit);
    if ('error' in r) { setError(r.error); setCopies(0); } else {
      preview.current = r.preview;
      setError(null);
      setCopies(r.preview.copies.length);
    }
    store.refresh();
    return r;
  };
  const rebuildNow = useRef(rebuild);
  rebuildNow.current = rebuild;
  useEffect(() => {
    pending.current = true;
    const timer = setTimeout(() => rebuildNow.current(), PREVIEW_DELAY_MS);
    return () => clearTimeout(timer);
  }, [editor, store, type, fields, pathId, unit]);

  const cancel = () => {
    removePreview(editor, captured.current!, preview.current);
    preview.current = null;
    store.setArrayOpen(false);
    store.refresh();
  };
  const create = () => {
    // Values typed just before Enter are built first, so what is created is what the fields say.
    const built = pending.current ? rebuild() : null;
    const p = preview.current;
    if (!p || !p.copies.length) {
      setError((built && 'error' in built ? built.error : error) ?? 'Nothing to create. Check the values.');
      return;
    }
    const kept = captured.current!.ids.filter((id) => type !== 'path' || id !== pathId);
    preview.current = null;
    store.setSelection([...kept, ...p.copies]);
    store.bump();
    store.setArrayOpen(false);
  };
  // Escape cancels and Enter creates, in the panel (Enter on a button is the button's) and on the canvas.
  const keys = useRef({ cancel, apply: create });
  keys.current = { cancel, apply: create };
  useEffect(() => setPanelKeyActions({ cancel: () => keys.current.cancel(), apply: () => keys.current.apply() }), []);
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const onControl = e.target instanceof Element && !!e.target.closest('button, select, a');
    if (e.key === 'Escape') cancel();
    else if (e.key === 'Enter' && !onControl) create();
    else return;
    e.preventDefault();
  };
  const num = (key: keyof typeof fields, count = false) => (e: React.ChangeEvent<HTMLInputElement>) => {
    const v = e.target.value.trim() === '' ? Number.NaN : Number(e.target.value);
    setFields((f) => ({ ...f, [key]: count ? clampCount(v, key === 'count' ? type : 'xy') : v }));
  };
  const field = (label: string, key: keyof typeof fields, opts: { title?: string; count?: boolean } = {}) => (
    <label className="pm-array-field" title={opts.title}>
      <span>{label}</span>
      <input type="number" aria-label={label} defaultValue={String(fields[key])} onChange={num(key, opts.count)} />
    </label>
  );
  const pathName = pathId !== null ? (editor.objectRenderItem(pathId) as { name?: string } | undefined)?.name : undefined;
  const notes = error ? [] : arrayNotes(type, fields, unit, copies, captured.current.ids.filter((id) => id !== pathId).length);
  return (
    <FloatingPanel label="Array" title={`Array${copies ? `: ${copies} copies` : ''}`} closeLabel="Cancel" onClose={cancel}
      onKeyDown={onKeyDown}>
      <div className="pm-array-types">
        {TYPES.map((t) => (
          <button key={t.type} type="button" title={t.title} aria-pressed={type === t.type}
            className={type === t.type ? 'pm-button pm-on' : 'pm-button'} onClick={() => store.setArrayOpen(true, t.type)}>
            <t.Icon aria-hidden />
          </button>
        ))}
      </div>
      <div className="pm-array-fields" key={type}>
        {(type === 'x' || type === 'y') && <>{field('Count', 'count', { count: true })}{field('Gap', type === 'x' ? 'gapX' : 'gapY')}</>}
        {type === 'xy' && <>
          {field('Rows', 'rows', { count: true })}{field('Cols', 'cols', { count: true })}
          {field('H gap', 'gapX', { title: 'Horizontal gap between columns' })}
          {field('V gap', 'gapY', { title: 'Vertical gap between rows' })}
        </>}
        {type === 'circle' && <>{field(`⌀ (${unit})`, 'diameter')}{field('Count', 'count', { count: true })}</>}
        {type === 'path' && <>
          <button type="button" className="pm-button" title="Click an object on the canvas to use its outline as the path"
            onClick={() => store.setPickArrayPath(!pickArrayPath)}>
            {pickArrayPath ? 'Click a path on the canvas…'
              : pathId !== null ? `Path: ${pathName || `Object ${pathId}`}` : 'Pick a path'}
          </button>
          <label className="pm-array-field">
            <input type="checkbox" checked={fields.follow} onChange={(e) => setFields((f) => ({ ...f, follow: e.target.checked }))} />
            <span>Follow the path</span>
          </label>
          {field('Count', 'count', { count: true })}{field('Gap', 'gapX')}
        </>}
      </div>
      {error && <p className="pm-error-line" role="alert">{error}</p>}
      {notes.map((n) => <p key={n} className="pm-dialog-note">{n}</p>)}
      <div className="pm-dialog-buttons">
        <button type="button" className="pm-button" onClick={cancel}>Cancel</button>
        <button type="button" className="pm-button pm-button-primary" onClick={create}>Create</button>
      </div>
    </FloatingPanel>
  );
}
