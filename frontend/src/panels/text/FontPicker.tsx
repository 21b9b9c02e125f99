// The Text panel's font picker: a button in the current family's own face
// and a pop-up list of families (All, Recent, Favorites) with a filter and
// a heart per row.
import { useVirtualizer } from '@tanstack/react-virtual';
import clsx from 'clsx';
import { Heart } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import {
  emptyListText, ensurePageFont, favoriteFonts, isFavorite, knownFamilies, loadFamilies, onFontsChanged,
  pageFontReady, pickerRows, pickerScope, type PickerScope, recentFonts, setPickerScope, toggleFavorite,
} from '../../text/fonts';
import { cssFamily } from '../../text/meta';
import { useDismiss } from '../../shell/menu/useDismiss';

const ROW_PX = 28;
const NEAR_PX = 160;

const SCOPES: { value: PickerScope; label: string; title: string }[] = [
  { value: 'all', label: 'All', title: 'Every installed and added font' },
  { value: 'recent', label: 'Recent', title: 'Fonts you have used recently' },
  { value: 'favorites', label: 'Favorites', title: 'Fonts you have marked with the heart' },
];

/** A family's own face once the page can draw it, else the panel's face. */
export function familyStyle(family: string): React.CSSProperties | undefined {
  return pageFontReady(family) ? { fontFamily: `${cssFamily(family)}, sans-serif` } : undefined;
}

/** Rerenders whenever a font list, a preference or a page font changes. */
export function useFontLists(): void {
  const [, tick] = useState(0);
  useEffect(() => onFontsChanged(() => tick((n) => n + 1)), []);
}

export function HeartButton({ family }: { family: string }) {
  const on = isFavorite(family);
  const words = on ? 'Remove from favorites' : 'Add to favorites';
  return (
    <button type="button" className={clsx('pm-heart', on && 'pm-heart-on')} title={words}
      aria-label={on ? `Remove ${family} from favorites` : `Add ${family} to favorites`} aria-pressed={on}
      onClick={(e) => { e.stopPropagation(); toggleFavorite(family); }}>
      <Heart aria-hidden fill={on ? 'currentColor' : 'none'} />
    </button>
  );
}

interface Placement { left: number; top: number; width: number; listHeight: number; above: boolean }

function placeBelowOrAbove(button: DOMRect): Placement {
  const below = window.innerHeight - button.bottom;
  const above = below < 240 && button.top > below;
  const room = above ? button.top : below;
  const listHeight = Math.min(360, Math.max(120, room - 84));
  const width = Math.max(240, button.width);
  const left = Math.max(8, Math.min(button.left, window.innerWidth - width - 8));
  return { left, top: above ? button.top : button.bottom, width, listHeight, above };
}

export function FontPicker({ family, onChoose }: { family: string | null; onChoose: (family: string) => void }) {
  useFontLists();
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    void loadFamilies();
    if (family) void ensurePageFont(family);
  }, [family]);
  return (
    <div className="pm-font-picker">
      <button ref={button} type="button" className="pm-font-button" aria-haspopup="listbox" aria-expanded={open}
        style={family ? familyStyle(family) : undefined} onClick={() => setOpen((o) => !o)}>
        {family ?? 'Select font…'}
      </button>
      {open && button.current && (
        <FontList anchor={button.current} current={family} onClose={() => setOpen(false)}
          onChoose={(f) => { setOpen(false); onChoose(f); }} />
      )}
    </div>
  );
}

function FontList({ anchor, current, onClose, onChoose }: {
  anchor: HTMLElement; current: string | null; onClose: () => void; onChoose: (f: string) => void;
}) {
  const [filter, setFilter] = useState('');
  const [place, setPlace] = useState(() => placeBelowOrAbove(anchor.getBoundingClientRect()));
  const pop = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const scope = pickerScope();
  const rows = pickerRows(scope, knownFamilies(), current, filter,
    { recent: recentFonts(), favorites: favoriteFonts() });
  const virtual = useVirtualizer({ count: rows.length, getScrollElement: () => scroller.current,
    estimateSize: () => ROW_PX, overscan: Math.ceil(NEAR_PX / ROW_PX) });

  // Follows scrolling and resizing; Escape or a press outside closes it.
  useDismiss(true, (t) => !!pop.current?.contains(t) || anchor.contains(t), onClose);
  useLayoutEffect(() => {
    const follow = () => setPlace(placeBelowOrAbove(anchor.getBoundingClientRect()));
    window.addEventListener('scroll', follow, true);
    window.addEventListener('resize', follow);
    return () => {
      window.removeEventListener('scroll', follow, true);
      window.removeEventListener('resize', follow);
    };
  }, [anchor]);

  // Rows within 160 px of the visible part are drawn in their own face.
  const items = virtual.getVirtualItems();
  const top = scroller.current?.scrollTop ?? 0;
  useEffect(() => {
    for (const it of items) {
      if (it.end >= top - NEAR_PX && it.start <= top + place.listHeight + NEAR_PX) void ensurePageFont(rows[it.index]);
    }
  });

  const style: React.CSSProperties = { left: place.left, width: place.width,
    ...(place.above ? { bottom: window.innerHeight - place.top } : { top: place.top }) };
  // On the page's body, so the sidebar's scrolling and button styles leave it alone.
  return createPortal(
    <div ref={pop} className="pm-font-pop" style={style}>
      <input className="pm-font-filter" placeholder="Filter fonts…" aria-label="Filter fonts…" value={filter} autoFocus
        onChange={(e) => setFilter(e.target.value)} />
      <div className="pm-segmented" role="group" aria-label="Font list">
        {SCOPES.map((s) => (
          <button key={s.value} type="button" title={s.title} aria-pressed={scope === s.value}
            className={clsx(scope === s.value && 'pm-segment-on')} onClick={() => setPickerScope(s.value)}>{s.label}</button>
        ))}
      </div>
      <div ref={scroller} className="pm-font-scroll" style={{ height: place.listHeight }} role="listbox" aria-label="Fonts">
        {rows.length === 0 ? <p className="pm-muted">{emptyListText(scope, filter.trim() !== '')}</p> : (
          <div style={{ height: virtual.getTotalSize(), position: 'relative' }}>
            {items.map((it) => {
              const f = rows[it.index];
              return (
                <div key={f} role="option" aria-selected={f === current} className={clsx('pm-font-row', f === current && 'pm-row-on')}
                  style={{ position: 'absolute', top: it.start, left: 0, right: 0, height: ROW_PX }}
                  onClick={() => onChoose(f)}>
                  <span className="pm-font-name" style={familyStyle(f)}>{f}</span>
                  <HeartButton family={f} />
                </div>
              );
            })}
          </div>
        )}
      </div>
    </div>,
    document.body,
  );
}
