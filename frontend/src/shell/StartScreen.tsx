import { useState, useSyncExternalStore } from 'react';
import { sizeText, STANDARD_SIZES } from '../dialogs/document/sizes';
import { documentSizes } from '../store/sharedList';
import { failureText } from '../bridge/invoke';
import { START_OPEN_FILTERS } from '../bridge/dialogFilters';
import { openDialog } from '../bridge/plugins';
import { isImportCancelled } from '../engine/importClient';
import { loadProjectText } from '../engine/sliceLoad';
import type { ImportKind } from '../engine/importMessages';
import type { Unit } from '../engine/records';
import type { EditorStore } from '../store/editorStore';
import { toPx } from '../store/units';
import { fileKind, readForKind } from './files';
import { useShowFileNote } from './FileErrorDialog';
import { importNoteTitle } from '../files/flows';



/** The first choice of a launch: a size for the untitled document, or a file loaded into it. */
export function StartScreen({ store }: { store: EditorStore }) {
  const [unit, setUnit] = useState<Unit>('in');
  const [w, setW] = useState('6');
  const [h, setH] = useState('6');
  const [error, setError] = useState<string | null>(null);
  const showNote = useShowFileNote();
  const savedSizes = useSyncExternalStore(documentSizes.subscribe, documentSizes.get);

  const finish = () => {
    store.zoomToFit();
    store.setShowStart(false);
  };

  const choose = (width: number, height: number, u: Unit) => {
    const wp = toPx(width, u);
    const hp = toPx(height, u);
    if (!Number.isFinite(wp) || !Number.isFinite(hp) || !(wp > 0) || !(hp > 0)) {
      setError('Enter positive dimensions.');
      return;
    }
    store.editor.reset(wp, hp);
    store.syncFromEditor();
    store.setUnit(u);
    store.setSelectedId(null);
    store.setDocPath(null);
    store.bump();
    store.markSaved();
    finish();
  };

  const open = async () => {
    setError(null);
    try {
      const path = await openDialog({ multiple: false, filters: START_OPEN_FILTERS });
      if (!path) return;
      const kind = fileKind(path);
      const content = await readForKind(path, kind);
      // Drawings of other programs are read in an import worker; the
      // untitled document takes the project it answers.
      const imported = typeof content !== 'string' || kind === 'svg' || kind === 'dxf';
      const { project: text, note } = imported
        ? await store.importToProject(path, content, kind as ImportKind)
        : { project: content as string, note: undefined };
      const editor = store.editor;
      const settings = editor.settings();
      await loadProjectText(editor, text);
      // An import keeps the document's own settings (its unit above all).
      if (imported && settings) editor.setSettings(settings);
      store.syncFromEditor();
      store.setSelectedId(null);
      store.setDocPath(kind === 'kv' ? path : null);
      store.bump();
      if (kind === 'kv') store.markSaved();
      finish();
      if (note) showNote(importNoteTitle(path), note);
    } catch (failure) {
      if (!isImportCancelled(failure)) setError(failureText(failure));
    }
  };

  return (
    <div className="pm-start">
      <div className="pm-start-card" role="dialog" aria-labelledby="pm-start-title">
        <h1 id="pm-start-title" className="pm-start-title">Korvantile</h1>
        <p className="pm-start-subtitle">Start a new document</p>
        <div className="pm-start-sizes">
          {STANDARD_SIZES.map((s) => (
            <button key={s.name} type="button" className="pm-start-size" onClick={() => choose(s.w, s.h, s.unit)}>
              <span className="pm-start-size-label">{s.name}</span>
              <span className="pm-start-size-line">{s.line}</span>
            </button>
          ))}
          {savedSizes.map((s) => (
            <button key={s.id} type="button" className="pm-start-size" onClick={() => choose(s.w, s.h, s.unit)}>
              <span className="pm-start-size-label">{s.name}</span>
              <span className="pm-start-size-line">{sizeText(s.w, s.h, s.unit)}</span>
            </button>
          ))}
        </div>
        <fieldset className="pm-start-custom">
          <legend>Custom size</legend>
          <label>
            Unit
            <select value={unit} onChange={(e) => setUnit(e.target.value as Unit)}>
              <option value="in">inches (in)</option>
              <option value="mm">millimeters (mm)</option>
            </select>
          </label>
          <label>
            W
            <input type="number" min={0.1} step={0.1} value={w} onChange={(e) => setW(e.target.value)} />
          </label>
          <label>
            H
            <input type="number" min={0.1} step={0.1} value={h} onChange={(e) => setH(e.target.value)} />
          </label>
          <button type="button" className="pm-button pm-button-primary"
            onClick={() => choose(w.trim() === '' ? Number.NaN : Number(w), h.trim() === '' ? Number.NaN : Number(h), unit)}>
            Create
          </button>
        </fieldset>
        <div className="pm-start-open">
          <span>Already have a file?</span>
          <button type="button" className="pm-button" onClick={open}>Open…</button>
        </div>
        {error && <p className="pm-error-line">{error}</p>}
      </div>
    </div>
  );
}
