// The toolbar's Fonts menu: the favourite families (each applies itself to
// the selected text, a heart removes it), then the menu's other entries.
import clsx from 'clsx';
import { ChevronDown } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import type { MenuEntry } from '../../shell/menu/entries';
import '../../shell/menu/menu.css';
import { useDismiss } from '../../shell/menu/useDismiss';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import type { EditorStore } from '../../store/editorStore';
import { applyTextMeta } from '../../text/apply';
import { ensurePageFont, favoriteFonts, recordRecent } from '../../text/fonts';
import { readTextMeta } from '../../text/meta';
import { familyStyle, HeartButton, useFontLists } from './FontPicker';
import './text.css';

/** Applies a family to the selected text, committed; a failure is ignored. */
function applyFamily(store: EditorStore, id: number, family: string): void {
  const record = store.editor.textMeta(id);
  if (!record) return;
  const meta = readTextMeta(record);
  void ensurePageFont(family, meta.weight, meta.italic);
  recordRecent(family);
  applyTextMeta(store, id, { ...meta, family }).then(() => store.bump(), () => undefined);
}

export function FontsMenu({ entries, icon }: { entries: readonly MenuEntry[]; icon?: React.ReactNode }) {
  useFontLists();
  const store = useStore();
  const [open, setOpen] = useState(false);
  // The favourites apply to the selected text: only the open menu follows the selection.
  const { selectedId } = useEditorStore((s) => (open ? { selectedId: s.selectedId, docChange: s.docChange }
    : { selectedId: null }));
  const root = useRef<HTMLDivElement>(null);
  useDismiss(open, (t) => !!root.current?.contains(t), () => setOpen(false));
  useEffect(() => {
    if (open) for (const f of favoriteFonts()) void ensurePageFont(f);
  }, [open]);

  const textId = selectedId !== null && store.editor.textMeta(selectedId) !== undefined ? selectedId : null;
  const favorites = favoriteFonts();
  return (
    <div className="pm-menu" ref={root}>
      <button type="button" className={clsx('pm-menu-button', open && 'pm-on')} data-tour="fonts-menu"
        aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)}>
        {icon}Fonts <ChevronDown aria-hidden className="pm-menu-chevron" />
      </button>
      {open && (
        <div role="menu" aria-label="Fonts" className="pm-menu-list">
          <div className="pm-menu-heading">Favorites</div>
          {favorites.length === 0 ? (
            <p className="pm-menu-note">No favorites yet. In the Text panel's font picker, click the heart next to a font
              to add it here.</p>
          ) : favorites.map((f) => (
            <div key={f} className="pm-fonts-menu-row">
              <button type="button" role="menuitem" aria-disabled={textId === null || undefined}
                className={clsx('pm-menu-item', textId === null && 'pm-disabled')} onClick={() => {
                  if (textId === null) return;
                  setOpen(false);
                  applyFamily(store, textId, f);
                }}>
                <span className="pm-menu-tick" />
                <span className="pm-menu-label" style={familyStyle(f)}>{f}</span>
              </button>
              <HeartButton family={f} />
            </div>
          ))}
          <div role="separator" className="pm-menu-separator" />
          {entries.map((e, i) => e.type === 'action' ? (
            <button key={i} type="button" role="menuitem" aria-disabled={e.disabled || undefined}
              className={clsx('pm-menu-item', e.disabled && 'pm-disabled')} onClick={() => {
                if (e.disabled) return;
                setOpen(false);
                e.run();
              }}>
              <span className="pm-menu-tick" />
              <span className="pm-menu-label">{e.label}</span>
            </button>
          ) : e.type === 'separator' ? <div key={i} role="separator" className="pm-menu-separator" /> : null)}
        </div>
      )}
    </div>
  );
}
