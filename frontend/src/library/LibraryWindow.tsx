import * as Dialog from '@radix-ui/react-dialog';
import { useVirtualizer } from '@tanstack/react-virtual';
import clsx from 'clsx';
import { RefreshCw, X } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { libraryCatalog } from '../bridge/commands';
import { failureText } from '../bridge/invoke';
import { useShowFileNote } from '../shell/FileErrorDialog';
import type { EditorStore } from '../store/editorStore';
import { useEditorStore, useStore } from '../store/EditorProvider';
import { fields } from '../store/slices';
import {
  ALL, filterItems, footerText, keptCategory, type LibraryCatalog, type LibraryItem, listedCategories, readCatalog,
  tileTooltip,
} from './catalog';
import { insertElement, insertFailure } from './insert';
import { dropThumbnails, thumbnailFor } from './thumbnails';
import './library.css';

const TILE = 132;
const GAP = 10;
const REFRESH_TITLE = 'Get the newest list of elements from the Korvantile web site';

// The last list shown, so a reopened window starts with it while it asks again.
let lastCatalog: LibraryCatalog | null = null;

/** The Library window, shown while the store's `libraryOpen` is set. */
export function LibraryWindow() {
  const store = useStore();
  const { libraryOpen } = useEditorStore(fields('libraryOpen'));
  return libraryOpen ? <LibraryPanel store={store} /> : null;
}

function useCatalog() {
  const [catalog, setCatalog] = useState<LibraryCatalog | null>(lastCatalog);
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [category, setCategory] = useState(ALL);
  const mounted = useRef(true);
  useEffect(() => () => {
    mounted.current = false;
  }, []);
  const load = useCallback(async (force: boolean) => {
    setLoading(true);
    try {
      const next = readCatalog(await libraryCatalog(force));
      lastCatalog = next;
      if (!mounted.current) return;
      setCatalog(next);
      setLoadError(null);
      setCategory((c) => keptCategory(next, c));
    } catch (failure) {
      if (mounted.current) setLoadError(failureText(failure));
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, []);
  useEffect(() => {
    mounted.current = true;
    void load(false);
  }, [load]);
  return { catalog, loading, loadError, category, setCategory, load };
}

function LibraryPanel({ store }: { store: EditorStore }) {
  const { catalog, loading, loadError, category, setCategory, load } = useCatalog();
  const [search, setSearch] = useState('');
  const [inserting, setInserting] = useState<string | null>(null);
  const [insertError, setInsertError] = useState<string | null>(null);
  const close = () => store.setDialogOpen('libraryOpen', false);
  const showNote = useShowFileNote();
  // The pictures live while the window shows them; the native side keeps the artwork for the next opening.
  useEffect(() => () => dropThumbnails(), []);

  const categories = useMemo(() => (catalog ? listedCategories(catalog) : []), [catalog]);
  const shown = useMemo(() => (catalog ? filterItems(catalog, category, search) : []), [catalog, category, search]);
  const total = catalog?.items.length ?? 0;

  const insert = async (item: LibraryItem) => {
    setInserting(item.id);
    setInsertError(null);
    try {
      const note = await insertElement(store, item);
      close();
      if (note) showNote(`Inserted \u201c${item.title}\u201d`, note);
    } catch (failure) {
      setInsertError(insertFailure(failureText(failure)));
      setInserting(null);
    }
  };

  let body: React.ReactNode;
  if (!catalog) body = loading ? <p className="pm-library-empty">Loading…</p> : null;
  else if (total === 0) body = <p className="pm-library-empty">Nothing in the library yet. Check back soon.</p>;
  else if (shown.length === 0) body = <p className="pm-library-empty">No elements match.</p>;
  else body = <TileGrid items={shown} inserting={inserting} onInsert={(item) => void insert(item)} />;

  return (
    <Dialog.Root open onOpenChange={(open) => !open && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-library" aria-describedby={undefined}
          onOpenAutoFocus={(e) => {
            e.preventDefault();
            (e.currentTarget as HTMLElement).querySelector<HTMLInputElement>('.pm-library-search')?.focus();
          }}>
          <header className="pm-library-head">
            <Dialog.Title className="pm-library-title">Library</Dialog.Title>
            <button type="button" className="pm-button" disabled={loading} title={REFRESH_TITLE}
              onClick={() => void load(true)}>
              <RefreshCw aria-hidden /> {loading ? 'Refreshing…' : 'Refresh'}
            </button>
            <Dialog.Close className="pm-icon-button" aria-label="Close" title="Close"><X aria-hidden /></Dialog.Close>
          </header>
          {loadError && !catalog && (
            <p className="pm-library-banner pm-library-warn" role="alert">Couldn’t load the library. {loadError}</p>
          )}
          {catalog?.error && (
            <p className="pm-library-banner" role="status">Showing the list from last time: {catalog.error}</p>
          )}
          {insertError && <p className="pm-library-banner pm-library-warn" role="alert">{insertError}</p>}
          <input className="pm-library-search" type="search" placeholder="Search elements…" aria-label="Search elements"
            value={search} onChange={(e) => setSearch(e.target.value)} />
          <div className="pm-library-main">
            <nav className="pm-library-categories" aria-label="Categories">
              <h3>Categories</h3>
              <CategoryButton label="All" count={total} chosen={category === ALL} onChoose={() => setCategory(ALL)} />
              {categories.map(({ category: c, depth, count }) => (
                <CategoryButton key={c.id} label={c.name} count={count} depth={depth} chosen={category === c.id}
                  onChoose={() => setCategory(c.id)} />
              ))}
            </nav>
            <div className="pm-library-grid-box">{body}</div>
          </div>
          {catalog && total > 0 && <footer className="pm-library-foot">{footerText(shown.length, total)}</footer>}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

function CategoryButton({ label, count, depth = 0, chosen, onChoose }:
  { label: string; count: number; depth?: number; chosen: boolean; onChoose: () => void }) {
  return (
    <button type="button" className={clsx('pm-library-category', chosen && 'pm-on')} aria-pressed={chosen}
      data-depth={depth} onClick={onChoose}>
      <span>{label}</span> <span className="pm-library-count">{count}</span>
    </button>
  );
}

/** Only the rows on screen are drawn, so only their tiles ask for pictures. */
function TileGrid({ items, inserting, onInsert }:
  { items: LibraryItem[]; inserting: string | null; onInsert: (item: LibraryItem) => void }) {
  const scroller = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const observer = new ResizeObserver(() => setWidth(el.clientWidth));
    observer.observe(el);
    setWidth(el.clientWidth);
    return () => observer.disconnect();
  }, []);
  const columns = Math.max(1, Math.floor((width + GAP) / (TILE + GAP)));
  // The tiles share the row's spare width, so the grid fills its box.
  const tileWidth = Math.max(TILE, Math.floor((width - (columns - 1) * GAP) / columns));
  const rows = Math.ceil(items.length / columns);
  const virtualizer = useVirtualizer({
    count: rows, getScrollElement: () => scroller.current, estimateSize: () => TILE + GAP, overscan: 2,
  });
  return (
    <div ref={scroller} className="pm-library-grid">
      <div style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
        {virtualizer.getVirtualItems().map((row) => (
          <div key={row.key} className="pm-library-row" style={{ transform: `translateY(${row.start}px)` }}>
            {items.slice(row.index * columns, row.index * columns + columns).map((item) => (
              <Tile key={item.id} item={item} width={tileWidth} busy={inserting !== null} inserting={inserting === item.id}
                onInsert={() => onInsert(item)} />
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}

type Picture = { state: 'loading' } | { state: 'ready'; url: string } | { state: 'failed' };

function Tile({ item, width, busy, inserting, onInsert }:
  { item: LibraryItem; width: number; busy: boolean; inserting: boolean; onInsert: () => void }) {
  const [picture, setPicture] = useState<Picture>({ state: 'loading' });
  useEffect(() => {
    let wanted = true;
    void thumbnailFor(item.id).then((url) => {
      if (wanted) setPicture(url ? { state: 'ready', url } : { state: 'failed' });
    });
    return () => {
      wanted = false;
    };
  }, [item.id]);
  return (
    <button type="button" className="pm-library-tile" style={{ width }} disabled={busy} title={tileTooltip(item)}
      data-id={item.id} onClick={onInsert}>
      <span className={clsx('pm-library-thumb', picture.state === 'loading' && 'pm-library-loading')}>
        {picture.state === 'ready' && <img src={picture.url} alt="" draggable={false} />}
        {picture.state === 'failed' && <span className="pm-library-unavailable">Unavailable</span>}
      </span>
      <span className="pm-library-tile-title">{inserting ? 'Inserting…' : item.title}</span>
    </button>
  );
}
