// The Google Fonts panel: an overlay over the window while `googleFontsOpen`
// is set. Family names and catalogue texts are remote and appear only as text.
import { useVirtualizer } from '@tanstack/react-virtual';
import clsx from 'clsx';
import { X } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import {
  downloadGoogleFont, googleFontsAvailable, googleFontsCatalog, listDownloadedFonts,
} from '../../bridge/commands';
import { failureText } from '../../bridge/invoke';
import type { EditorStore } from '../../store/editorStore';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { fields } from '../../store/slices';
import { fontHost } from './fontHost';
import { loadPreviewFace, previewFontFamily } from './previewFaces';
import {
  banners, CATEGORIES, countLine, DEFAULT_PREVIEW, filterFonts, type FontFilters, fontTags, NO_FILTERS,
  previewFromContent, readCatalog, readSource, ROW_LIMIT, scriptChoices, type CatalogSource, type WebFont,
} from './webFonts';
import './webFonts.css';

const ROW_HEIGHT = 84;
// Faces load for rows this close to the visible part of the list.
const FACE_MARGIN = 200;

// Kept for the next opening in the session.
let kept: { filters: FontFilters; preview: string } = { filters: NO_FILTERS, preview: DEFAULT_PREVIEW };

let opener: (() => void) | null = null;

/** Opens the panel (the Fonts menu and the text panel); nothing before the layout is mounted. */
export function openWebFonts(): void {
  opener?.();
}

export function WebFontsPanel() {
  const store = useStore();
  const { googleFontsOpen } = useEditorStore(fields('googleFontsOpen'));
  useEffect(() => {
    opener = () => store.setDialogOpen('googleFontsOpen', true);
    return () => {
      opener = null;
    };
  }, [store]);
  return googleFontsOpen ? <WebFontsBody store={store} /> : null;
}

interface Listing {
  fonts: WebFont[];
  source: CatalogSource | null;
  hasKey: boolean;
  loadError: string | null;
  added: Set<string>;
}

function selectedTextContent(store: EditorStore): unknown {
  const { selectedId, selectedIds } = store.getState();
  const id = selectedId ?? selectedIds[0];
  if (id === undefined) return undefined;
  try {
    return store.editor.textMeta(id)?.content;
  } catch {
    return undefined;
  }
}

function useListing(): [Listing | null, (update: (l: Listing) => Listing) => void] {
  const [listing, setListing] = useState<Listing | null>(null);
  useEffect(() => {
    let wanted = true;
    void Promise.all([
      googleFontsAvailable().then((v) => v === true, () => false),
      googleFontsCatalog().then(
        (answer) => ({ fonts: readCatalog(answer?.fonts), source: readSource(answer?.source), loadError: null }),
        (failure) => ({ fonts: [], source: null, loadError: failureText(failure) })),
      listDownloadedFonts().then((list) => (Array.isArray(list) ? list : []), () => []),
    ]).then(([hasKey, catalog, downloaded]) => {
      if (wanted) setListing({ ...catalog, hasKey, added: new Set(downloaded.map((d) => d?.family)) });
    });
    return () => {
      wanted = false;
    };
  }, []);
  return [listing, (update) => setListing((l) => (l ? update(l) : l))];
}

function WebFontsBody({ store }: { store: EditorStore }) {
  const [filters, setFilters] = useState<FontFilters>(kept.filters);
  const [preview, setPreview] = useState(() => previewFromContent(selectedTextContent(store), kept.preview));
  const [listing, updateListing] = useListing();
  const [adding, setAdding] = useState<string | null>(null);
  const [addError, setAddError] = useState<{ family: string; error: string } | null>(null);
  useEffect(() => {
    kept = { filters, preview };
  }, [filters, preview]);

  const matches = useMemo(() => (listing ? filterFonts(listing.fonts, filters) : []), [listing, filters]);
  const scripts = useMemo(() => (listing ? scriptChoices(listing.fonts) : []), [listing]);
  const rows = matches.length > ROW_LIMIT ? matches.slice(0, ROW_LIMIT) : matches;
  const close = () => store.setDialogOpen('googleFontsOpen', false);
  const set = (patch: Partial<FontFilters>) => setFilters((f) => ({ ...f, ...patch }));

  const add = async (family: string) => {
    setAdding(family);
    setAddError(null);
    try {
      await downloadGoogleFont(family);
      const host = fontHost();
      await host.refreshFamilies().catch(() => {});
      host.forgetFaces(family);
      await host.loadRegularFace(family).catch(() => {});
      host.makeRecent(family);
      updateListing((l) => ({ ...l, added: new Set([...l.added, family]) }));
    } catch (failure) {
      setAddError({ family, error: failureText(failure) });
    } finally {
      setAdding(null);
    }
  };

  return (
    <div className="pm-webfonts-backdrop" onPointerDown={(e) => e.target === e.currentTarget && close()}>
      <section className="pm-webfonts" role="dialog" aria-label="Google Fonts">
        <header className="pm-webfonts-head">
          <h2 className="pm-dialog-title">Google Fonts</h2>
          <button type="button" className="pm-icon-button" aria-label="Close" title="Close" onClick={close}>
            <X aria-hidden />
          </button>
        </header>
        {listing && banners({ ...listing, addError }).map((b) => (
          <p key={b.text} className={clsx('pm-webfonts-banner', b.tone === 'warning' && 'pm-webfonts-warning')}
            role={b.tone === 'warning' ? 'alert' : 'status'}>{b.text}</p>
        ))}
        <div className="pm-webfonts-controls">
          <input type="search" className="pm-webfonts-search" aria-label="Search fonts" placeholder="Search fonts"
            value={filters.search} onChange={(e) => set({ search: e.target.value })} />
          <input type="text" className="pm-webfonts-preview-text" aria-label="Preview text" placeholder="Preview text"
            value={preview} onChange={(e) => setPreview(e.target.value)} />
        </div>
        <div className="pm-webfonts-controls">
          <div className="pm-webfonts-chips" role="group" aria-label="Category">
            {CATEGORIES.map((c) => (
              <button key={c.id} type="button" aria-pressed={filters.category === c.id}
                className={clsx('pm-button', filters.category === c.id && 'pm-on')}
                onClick={() => set({ category: c.id })}>{c.label}</button>
            ))}
          </div>
          <label className="pm-webfonts-script">
            <span>Script</span>
            <select value={filters.script} onChange={(e) => set({ script: e.target.value })}>
              <option value="all">All</option>
              {scripts.map((s) => <option key={s} value={s}>{s}</option>)}
            </select>
          </label>
          <label className="pm-check-field">
            <input type="checkbox" checked={filters.variable} onChange={(e) => set({ variable: e.target.checked })} />
            <span>Variable</span>
          </label>
          <label className="pm-check-field">
            <input type="checkbox" checked={filters.italic} onChange={(e) => set({ italic: e.target.checked })} />
            <span>Italic</span>
          </label>
        </div>
        {listing === null
          ? <p className="pm-webfonts-empty pm-muted">Loading fonts…</p>
          : <FontRows rows={rows} preview={preview} added={listing.added} adding={adding} onAdd={add} />}
        <footer className="pm-webfonts-foot pm-muted">{listing ? countLine(matches.length) : ''}</footer>
      </section>
    </div>
  );
}

interface RowsProps {
  rows: WebFont[];
  preview: string;
  added: ReadonlySet<string>;
  adding: string | null;
  onAdd: (family: string) => void;
}

function FontRows({ rows, preview, added, adding, onAdd }: RowsProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const [faces, setFaces] = useState<ReadonlySet<string>>(() => new Set());
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: Math.ceil(FACE_MARGIN / ROW_HEIGHT),
  });
  const items = virtualizer.getVirtualItems();
  const top = virtualizer.scrollOffset ?? 0;
  const bottom = top + (virtualizer.scrollRect?.height ?? 0);
  const near = items.filter((it) => it.end > top - FACE_MARGIN && it.start < bottom + FACE_MARGIN);
  const nearKey = near.map((it) => rows[it.index]?.family).join('\n');

  useEffect(() => {
    let wanted = true;
    for (const it of near) {
      const font = rows[it.index];
      if (!font || faces.has(font.family)) continue;
      void loadPreviewFace(font).then((ok) => {
        if (ok && wanted) setFaces((s) => new Set([...s, font.family]));
      });
    }
    return () => {
      wanted = false;
    };
    // Keyed on the families near view: the item objects are new on every render.
  }, [nearKey]);

  if (rows.length === 0) return <div className="pm-webfonts-list pm-webfonts-empty pm-muted">No fonts match.</div>;
  return (
    <div ref={scroller} className="pm-webfonts-list" role="list" aria-label="Fonts">
      <div style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
        {items.map((it) => {
          const font = rows[it.index];
          const isAdded = added.has(font.family);
          const isAdding = adding === font.family;
          const hasFace = faces.has(font.family);
          return (
            <div key={it.key} role="listitem" aria-label={font.family} className="pm-webfonts-row"
              style={{ height: ROW_HEIGHT, transform: `translateY(${it.start}px)` }}>
              <div className="pm-webfonts-row-text">
                <div className="pm-webfonts-family">{font.family}</div>
                <div className="pm-webfonts-sample" data-face={hasFace ? 'loaded' : 'default'}
                  style={hasFace ? { fontFamily: previewFontFamily(font.family) } : undefined}>
                  {preview || font.family}
                </div>
                <div className="pm-webfonts-tags">
                  {fontTags(font).map((t) => <span key={t} className="pm-webfonts-tag">{t}</span>)}
                </div>
              </div>
              <button type="button" className="pm-button" disabled={isAdded || isAdding}
                onClick={() => onAdd(font.family)}>
                {isAdding ? 'Adding…' : isAdded ? 'Added \u2713' : 'Add to Project'}
              </button>
            </div>
          );
        })}
      </div>
    </div>
  );
}
