import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { writeFaviconSet } from '../../bridge/commands';
import { failureText } from '../../bridge/invoke';
import { openDialog } from '../../bridge/plugins';
import type { EditorStore } from '../../store/editorStore';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { fields } from '../../store/slices';
import { faviconDialog, type FaviconOpening } from './faviconDialogState';
import { faviconFiles, makeIcons } from './faviconIcons';
import {
  DEFAULT_LOOK, type FaviconLook, manifestBackground, PADDING_MAX, PADDING_STEP, PREVIEW_DELAY_MS, PREVIEW_SIZES,
  scopeIds, typedPadding, writtenText,
} from './faviconPlan';
import './favicon.css';

const DESCRIPTION = 'Writes an .ico, an SVG icon, the Apple and Android PNGs, a web manifest, and the tags to paste '
  + 'into your page, from the selection, or the whole artboard when nothing is selected.';
const PADDING_NOTE = 'Breathing room around the artwork. Icons run to the edge read as cramped, and Android and iOS '
  + 'crop theirs to a rounded shape.';
const BACKGROUND_NOTE = 'Off leaves the icons transparent. The Apple touch icon always gets a solid one regardless. '
  + 'iOS ignores transparency and composites on black, so a see-through icon ships in a black box.';

type Preview = { size: number; url: string };

/** Mounted with the File menu; shows the dialog while it is open. */
export function FaviconDialogHost() {
  const opening = useSyncExternalStore(faviconDialog.subscribe, faviconDialog.get);
  const store = useStore();
  return opening ? <FaviconDialog opening={opening} store={store} /> : null;
}

/**
 * The previews follow the scope and the look, 140 ms after the last change;
 * a newer set replaces an older one, whose images are released.
 */
function usePreviews(store: EditorStore, ids: number[], look: FaviconLook) {
  const [previews, setPreviews] = useState<Preview[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const shown = useRef<Preview[]>([]);
  const key = ids.join(',');
  useEffect(() => {
    let wanted = true;
    const timer = setTimeout(() => {
      makeIcons(store.editor, ids, look, PREVIEW_SIZES).then((set) => {
        const next = set.icons.map(({ size, blob }) => ({ size, url: URL.createObjectURL(blob) }));
        if (!wanted) {
          next.forEach((p) => URL.revokeObjectURL(p.url));
          return;
        }
        shown.current.forEach((p) => URL.revokeObjectURL(p.url));
        shown.current = next;
        setPreviews(next);
        setError(null);
      }, (failure) => {
        if (wanted) setError(failureText(failure));
      });
    }, PREVIEW_DELAY_MS);
    return () => {
      wanted = false;
      clearTimeout(timer);
    };
    // `key` stands for the ids, whose array is new at every drawing.
  }, [store, key, look]);
  useEffect(() => () => shown.current.forEach((p) => URL.revokeObjectURL(p.url)), []);
  return { previews, previewError: error };
}

function FaviconDialog({ opening, store }: { opening: FaviconOpening; store: EditorStore }) {
  const { selectedIds } = useEditorStore(fields('selectedIds'));
  const ids = scopeIds(opening.ids, selectedIds);
  const [name, setName] = useState('');
  const [look, setLook] = useState<FaviconLook>(DEFAULT_LOOK);
  const [paddingText, setPaddingText] = useState(String(DEFAULT_LOOK.padding));
  const [writing, setWriting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [written, setWritten] = useState<string[] | null>(null);
  const { previews, previewError } = usePreviews(store, ids, look);

  const typePadding = (text: string) => {
    setPaddingText(text);
    const padding = typedPadding(text, look.padding);
    if (padding !== look.padding) setLook((l) => ({ ...l, padding }));
  };
  // The field shows the value in use once the user leaves it (55 reads 40).
  const settlePadding = () => setPaddingText(String(look.padding));

  const write = async () => {
    setError(null);
    setWritten(null);
    setWriting(true);
    try {
      const dir = await openDialog({ directory: true, title: 'Choose a folder for the icons' });
      if (!dir) return;
      const editor = store.editor;
      const { icons, svg } = await faviconFiles(editor, ids, look);
      setWritten(await writeFaviconSet(dir, icons, svg,
        { name, background: manifestBackground(look, editor.background()) }));
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setWriting(false);
    }
  };

  const shownError = error ?? previewError;
  return (
    <Dialog.Root open onOpenChange={(open) => !open && faviconDialog.close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-favicon">
          <Dialog.Title className="pm-dialog-title">Favicon set</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">{DESCRIPTION}</Dialog.Description>
          <div className="pm-favicon-previews" aria-label="Icon previews">
            {previews === null ? !previewError && <p className="pm-dialog-note">Rendering…</p> : previews.map((p) => (
              <figure key={p.size} className="pm-favicon-preview" data-size={p.size}>
                <div className="pm-favicon-tiles">
                  <span className="pm-favicon-tile pm-favicon-light"><img src={p.url} alt={`${p.size}px on light`} /></span>
                  <span className="pm-favicon-tile pm-favicon-dark"><img src={p.url} alt={`${p.size}px on dark`} /></span>
                </div>
                <figcaption>{p.size}px</figcaption>
              </figure>
            ))}
          </div>
          <div className="pm-form-grid">
            <label htmlFor="pm-favicon-name">Site name</label>
            <input id="pm-favicon-name" placeholder="For the web manifest" value={name}
              onChange={(e) => setName(e.target.value)} />
            <label htmlFor="pm-favicon-padding">Padding (%)</label>
            <input id="pm-favicon-padding" type="number" min={0} max={PADDING_MAX} step={PADDING_STEP}
              value={paddingText} onChange={(e) => typePadding(e.target.value)} onBlur={settlePadding} />
          </div>
          <p className="pm-dialog-note">{PADDING_NOTE}</p>
          <label className="pm-check-field">
            <input type="checkbox" checked={look.solid} onChange={(e) => setLook((l) => ({ ...l, solid: e.target.checked }))} />
            <span>Solid background</span>
          </label>
          {look.solid && (
            <label className="pm-check-field">
              <span>Color</span>
              <input type="color" aria-label="Color" value={look.color}
                onChange={(e) => setLook((l) => ({ ...l, color: e.target.value.toLowerCase() }))} />
            </label>
          )}
          <p className="pm-dialog-note">{BACKGROUND_NOTE}</p>
          {written && (
            <p className="pm-dialog-text pm-favicon-result" role="status">
              {writtenText(written)} Paste <code>head.html</code> into your page’s <code>{'<head>'}</code>.
            </p>
          )}
          {shownError && <p className="pm-error-line" role="alert">{shownError}</p>}
          <div className="pm-dialog-buttons">
            <Dialog.Close className="pm-button">Close</Dialog.Close>
            <button type="button" className="pm-button pm-button-primary" disabled={writing} onClick={() => void write()}>
              {writing ? 'Writing…' : 'Choose folder…'}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
