import * as Dialog from '@radix-ui/react-dialog';
import { useState, useSyncExternalStore } from 'react';
import type { Unit } from '../../engine/records';
import { useStore } from '../../store/EditorProvider';
import type { EditorStore } from '../../store/editorStore';
import { documentSizes, withSavedSize } from '../../store/sharedList';
import { fromPx, toPx } from '../../store/units';
import { documentDialog } from './documentDialogState';
import { MarginsSection } from './MarginsSection';
import { RecordSection } from './RecordSection';
import { SavedSizesDialog } from './SavedSizesDialog';
import { convertTyped, newSizeId, short, sizeText, STANDARD_SIZES } from './sizes';
import './document.css';

const TEXT = {
  new: 'Choose the artboard size and unit. This opens in a new tab.',
  settings: 'Change the artboard size and unit. Your artwork is preserved. What you set here belongs to this ' +
    'document and is saved with it. Another open tab keeps its own.',
};

/** The New document and Document settings dialogs, mounted once. */
export function DocumentDialogHost() {
  const mode = useSyncExternalStore(documentDialog.subscribe, documentDialog.get);
  const store = useStore();
  return mode ? <DocumentDialog key={mode} mode={mode} store={store} /> : null;
}

function initial(mode: 'new' | 'settings', store: EditorStore) {
  if (mode === 'new') return { unit: 'in' as Unit, w: '12', h: '12', transparent: false, color: '#ffffff' };
  const unit = store.unit;
  const bg = store.editor.background();
  return {
    unit, w: short(fromPx(store.editor.width, unit)), h: short(fromPx(store.editor.height, unit)),
    transparent: !bg, color: bg ? bg.slice(0, 7) : '#ffffff',
  };
}

function DocumentDialog({ mode, store }: { mode: 'new' | 'settings'; store: EditorStore }) {
  const [form, setForm] = useState(() => initial(mode, store));
  const [name, setName] = useState('');
  const [savedAs, setSavedAs] = useState<string | null>(null);
  const [managing, setManaging] = useState(false);
  const saved = useSyncExternalStore(documentSizes.subscribe, documentSizes.get);
  const w = Number(form.w);
  const h = Number(form.h);
  const valid = form.w.trim() !== '' && form.h.trim() !== '' && Number.isFinite(w) && Number.isFinite(h) && w > 0 && h > 0;
  const close = () => documentDialog.open(null);
  const change = (patch: Partial<typeof form>) => {
    setSavedAs(null);
    setForm({ ...form, ...patch });
  };

  const pick = (value: string) => {
    const [group, key] = value.split(':');
    const size = group === 'std' ? STANDARD_SIZES[Number(key)] : saved.find((s) => s.id === key);
    if (size) change({ unit: size.unit, w: short(size.w), h: short(size.h) });
  };

  const saveSize = () => {
    if (!valid) return;
    const next = withSavedSize(saved, { name, w, h, unit: form.unit }, sizeText(w, h, form.unit), newSizeId);
    documentSizes.set(next);
    setSavedAs(name.trim() || sizeText(w, h, form.unit));
  };

  const finish = () => {
    const wp = toPx(w, form.unit);
    const hp = toPx(h, form.unit);
    if (!(wp > 0 && hp > 0)) return;
    if (mode === 'new') {
      store.newProject(wp, hp, form.unit);
    } else {
      store.editor.setSize(wp, hp);
      store.editor.setBackground(form.transparent ? null : form.color);
      store.bump();
      store.setUnit(form.unit);
    }
    close();
  };

  return (
    <Dialog.Root open onOpenChange={(open) => !open && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-doc-dialog">
          <Dialog.Title className="pm-dialog-title">{mode === 'new' ? 'New document' : 'Document settings'}</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">{TEXT[mode]}</Dialog.Description>
          <label className="pm-doc-field">Size
            <select aria-label="Size" value="" onChange={(e) => pick(e.target.value)}>
              <option value="" disabled>Choose a size…</option>
              <optgroup label="Standard">
                {STANDARD_SIZES.map((s, i) => <option key={s.name} value={`std:${i}`}>{s.name}</option>)}
              </optgroup>
              {saved.length > 0 && (
                <optgroup label="Saved">
                  {saved.map((s) => {
                    const text = sizeText(s.w, s.h, s.unit);
                    return <option key={s.id} value={`saved:${s.id}`}>{s.name === text ? s.name : `${s.name} (${text})`}</option>;
                  })}
                </optgroup>
              )}
            </select>
          </label>
          <label className="pm-doc-field">Unit
            <select aria-label="Unit" value={form.unit} onChange={(e) => {
              const to = e.target.value as Unit;
              change({ unit: to, w: convertTyped(form.w, form.unit, to), h: convertTyped(form.h, form.unit, to) });
            }}>
              <option value="in">inches (in)</option>
              <option value="mm">millimeters (mm)</option>
            </select>
          </label>
          <fieldset className="pm-doc-set">
            <legend>Size ({form.unit})</legend>
            <label>W <input aria-label="W" type="number" min={0.1} step={0.1} value={form.w} onChange={(e) => change({ w: e.target.value })} /></label>
            <label>H <input aria-label="H" type="number" min={0.1} step={0.1} value={form.h} onChange={(e) => change({ h: e.target.value })} /></label>
          </fieldset>
          <div className="pm-doc-save">
            <input type="text" placeholder="Name (optional)" aria-label="Name (optional)" value={name}
              onChange={(e) => setName(e.target.value)} onKeyDown={(e) => { if (e.key === 'Enter') saveSize(); }} />
            <button type="button" className="pm-button" disabled={!valid} onClick={saveSize}>Save size</button>
            {saved.length > 0 && <button type="button" className="pm-button" onClick={() => setManaging(true)}>Manage…</button>}
          </div>
          {managing && <SavedSizesDialog onClose={() => setManaging(false)} />}
          <p className="pm-pref-note">
            {savedAs !== null ? `Saved as "${savedAs}". It is offered here and on the Start screen from now on.`
              : valid ? `Save ${sizeText(w, h, form.unit)} to have it offered every time, here and on the Start screen.`
                : 'Enter a width and height above to save them as a size.'}
          </p>
          {mode === 'settings' && (
            <fieldset className="pm-doc-set">
              <legend>Background</legend>
              <label><input type="checkbox" checked={form.transparent}
                onChange={(e) => change({ transparent: e.target.checked })} /> Transparent (no paper behind the artwork)</label>
              <label>Artboard color <input type="color" value={form.color} disabled={form.transparent}
                onChange={(e) => change({ color: e.target.value })} /></label>
              <p className="pm-pref-note">{form.transparent ? 'Shown as a checkerboard on the canvas; exports keep their alpha.'
                : 'Painted behind the artwork on the canvas and in exports.'}</p>
            </fieldset>
          )}
          {mode === 'settings' && <MarginsSection />}
          {mode === 'settings' && <RecordSection store={store} />}
          <div className="pm-dialog-buttons">
            <Dialog.Close className="pm-button">Cancel</Dialog.Close>
            <button type="button" className="pm-button pm-button-primary" onClick={finish}>
              {mode === 'new' ? 'Create' : 'Apply'}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
