import clsx from 'clsx';
import { Check, ChevronDown, ChevronRight } from 'lucide-react';
import { type RefObject, useReducer, useRef, useState } from 'react';
import type { MenuAction, MenuEntries, MenuEntry, MenuSubmenu } from './entries';
import './menu.css';
import { type Anchor, placeBelow, placeBeside, usePlacement } from './placement';
import { useDismiss } from './useDismiss';

interface MenuProps {
  label: string;
  entries: MenuEntries;
  tourTarget?: string;
  icon?: React.ReactNode;
}

/**
 * A toolbar drop-down menu. The list is built at each drawing so entries follow
 * the state they read; outside presses and Escape close it.
 */
export function Menu({ label, entries, tourTarget, icon }: MenuProps) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  // A kept-open choice redraws the list so its ticks follow.
  const [, redraw] = useReducer((n: number) => n + 1, 0);

  useDismiss(open, (t) => !!root.current?.contains(t), () => setOpen(false));

  const choose = (entry: MenuAction) => {
    if (entry.disabled) return;
    if (!entry.keepOpen) setOpen(false);
    entry.run();
    if (entry.keepOpen) redraw();
  };

  const list = open ? (typeof entries === 'function' ? entries() : entries) : [];
  return (
    <div className="pm-menu" ref={root}>
      <button ref={button} type="button" className={clsx('pm-menu-button', open && 'pm-on')} data-tour={tourTarget}
        aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)}>
        {icon}{label} <ChevronDown aria-hidden className="pm-menu-chevron" />
      </button>
      {open && <MenuList label={label} entries={list} choose={choose} anchor={button} />}
    </div>
  );
}

// A submenu's first entry lines up with its row (the list's border and padding above it).
const besideRow = (a: Anchor, w: number, h: number, bw: number, bh: number) =>
  placeBeside({ ...a, top: a.top - 5 }, w, h, bw, bh);

/** A list below its menu button, or beside its submenu row when nested; kept inside the window either way. */
function MenuList({ label, entries, choose, nested, anchor }: {
  label: string; entries: readonly MenuEntry[]; choose: (e: MenuAction) => void; nested?: boolean;
  anchor: RefObject<HTMLElement | null>;
}) {
  const list = useRef<HTMLDivElement>(null);
  const style = usePlacement(true, anchor, list, nested ? besideRow : placeBelow);
  return (
    <div ref={list} role="menu" aria-label={label} className="pm-menu-list" style={style}>
      {entries.map((entry, i) => {
        if (entry.type === 'separator') return <div key={i} role="separator" className="pm-menu-separator" />;
        if (entry.type === 'submenu') return <SubmenuRow key={i} entry={entry} choose={choose} />;
        return <ActionRow key={i} entry={entry} choose={choose} />;
      })}
    </div>
  );
}

function ActionRow({ entry, choose }: { entry: MenuAction; choose: (e: MenuAction) => void }) {
  const tick = entry.checked !== undefined;
  return (
    <button type="button" role={tick ? 'menuitemradio' : 'menuitem'} aria-checked={tick ? entry.checked : undefined}
      aria-disabled={entry.disabled || undefined} className={clsx('pm-menu-item', entry.disabled && 'pm-disabled')}
      onClick={() => choose(entry)}>
      <span className="pm-menu-tick">{entry.checked && <Check aria-hidden />}</span>
      <span className="pm-menu-label">{entry.label}</span>
      {entry.hint && <span className="pm-menu-hint">{entry.hint}</span>}
    </button>
  );
}

function SubmenuRow({ entry, choose }: { entry: MenuSubmenu; choose: (e: MenuAction) => void }) {
  const [open, setOpen] = useState(false);
  const row = useRef<HTMLDivElement>(null);
  return (
    <div ref={row} className="pm-menu-sub" onMouseEnter={() => setOpen(true)} onMouseLeave={() => setOpen(false)}>
      <button type="button" role="menuitem" aria-haspopup="menu" aria-expanded={open} className="pm-menu-item"
        onClick={() => setOpen(!open)}>
        <span className="pm-menu-tick" />
        <span className="pm-menu-label">{entry.label}</span>
        <ChevronRight aria-hidden className="pm-menu-chevron" />
      </button>
      {open && <MenuList label={entry.label} entries={entry.entries} choose={choose} nested anchor={row} />}
    </div>
  );
}
