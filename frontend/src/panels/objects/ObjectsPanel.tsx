import { useVirtualizer } from '@tanstack/react-virtual';
import clsx from 'clsx';
import {
  ChevronDown, ChevronRight, Eye, EyeOff, GripVertical, Lock, LockOpen, Pencil, Trash2, Ungroup, Waypoints,
} from 'lucide-react';
import { memo, useCallback, useMemo, useRef, useState } from 'react';
import type { Editor } from '../../engine/editor';
import type { RenderItem } from '../../engine/records';
import { itemsById } from '../../canvas/itemSource';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { show3dOf } from '../../store/slices';
import type { EditorStore } from '../../store/editorStore';
import { currentTree, type KeptTree } from './keptTree';
import { buildRows, dropAction, GROUP_BADGE_TITLE, plotBadgeTitle, type Row, rowIds } from './rows';
import { Thumbnail } from './Thumbnail';

const ROW_HEIGHT = 30;
const DRAG_START = 4;
const RENAME_WINDOW_MS = 450;

interface Press { key: string; onName: boolean; shift: boolean; x: number; y: number; dragging: boolean }
interface Drop { key: string; below: boolean }

function applyDrop(editor: Editor, action: NonNullable<ReturnType<typeof dropAction>>): void {
  if (action.op === 'moveLayer') editor.moveLayer(action.id, action.before);
  else if (action.op === 'moveObject') editor.moveObject(action.id, action.group, action.before);
  else editor.extractToTopLevel(action.id, action.before);
}

/** The document's stacking order, top first: visibility, locks, plot badges, renaming, selection and reordering. */
export function ObjectsPanel() {
  const store = useStore();
  const { docChange, selectedIds, selectedId, flat } = useEditorStore((s) => ({ docChange: s.docChange,
    selectedIds: s.selectedIds, selectedId: s.selectedId, flat: !show3dOf(s) }));
  const editor = store.editor;
  const [collapsed, setCollapsed] = useState<ReadonlySet<number>>(new Set());
  const toggleCollapsed = useCallback((id: number) => setCollapsed((was) => {
    const next = new Set(was);
    if (next.has(id)) next.delete(id);
    else next.add(id);
    return next;
  }), []);
  // The tree is read again only when what it lists changed (an edit of geometry or paint leaves it).
  const keptTree = useRef<KeptTree | null>(null);
  const tree = useMemo(() => (keptTree.current = currentTree(editor, keptTree.current)).tree, [editor, docChange]);
  // The canvas's items while the view is flat (the 3-D view projects them): a row whose item is the
  // same object as before shows the same picture.
  const items = useMemo(() => (flat ? itemsById(editor) : null), [editor, docChange, flat]);
  const rows = useMemo(() => buildRows(tree, collapsed), [tree, collapsed]);
  // Plot badges are read once, and again for the objects a change touched, not for a selection.
  const keptTitles = useRef<KeptTitles | null>(null);
  const badgeTitles = useMemo(() => (keptTitles.current = currentTitles(editor, keptTitles.current)).titles,
    [editor, docChange]);
  const scroller = useRef<HTMLDivElement>(null);
  // The virtualizer measures every row again whenever the key function is a new one: it changes only with the rows.
  const rowKey = useCallback((i: number) => rows[i].key, [rows]);
  const virtual = useVirtualizer({ count: rows.length, getScrollElement: () => scroller.current,
    estimateSize: () => ROW_HEIGHT, overscan: 8, getItemKey: rowKey,
    initialRect: { width: 240, height: 360 } });
  const press = useRef<Press | null>(null);
  const lastNamePress = useRef<{ key: string; at: number } | null>(null);
  const [drop, setDrop] = useState<Drop | null>(null);
  const [renaming, setRenaming] = useState<string | null>(null);
  const selected = new Set(selectedIds);
  if (selectedId !== null) selected.add(selectedId);
  const empty = tree.every((l) => l.objects.length === 0);

  const rowAt = (clientY: number): { row: Row; below: boolean } | null => {
    const el = scroller.current;
    if (!el) return null;
    const box = el.getBoundingClientRect();
    const y = clientY - box.top + el.scrollTop;
    const i = Math.floor(y / ROW_HEIGHT);
    if (i < 0 || i >= rows.length) return null;
    return { row: rows[i], below: y - i * ROW_HEIGHT >= ROW_HEIGHT / 2 };
  };

  const onPointerDown = (e: React.PointerEvent, row: Row) => {
    if (e.button !== 0 || (e.target as HTMLElement).closest('button, input')) return;
    press.current = { key: row.key, onName: !!(e.target as HTMLElement).closest('.pm-object-name'), shift: e.shiftKey,
      x: e.clientX, y: e.clientY, dragging: false };
    e.currentTarget.setPointerCapture?.(e.pointerId);
  };
  const onPointerMove = (e: React.PointerEvent) => {
    const p = press.current;
    if (!p) return;
    if (!p.dragging && Math.abs(e.clientX - p.x) < DRAG_START && Math.abs(e.clientY - p.y) < DRAG_START) return;
    p.dragging = true;
    const hit = rowAt(e.clientY);
    setDrop(hit && hit.row.key !== p.key ? { key: hit.row.key, below: hit.below } : null);
  };
  const onPointerUp = (row: Row) => {
    const p = press.current;
    press.current = null;
    if (!p || p.key !== row.key) return;
    if (p.dragging) {
      const target = drop && rows.find((r) => r.key === drop.key);
      setDrop(null);
      if (!target) return;
      const action = dropAction(tree, row, target, drop.below);
      if (action) {
        applyDrop(editor, action);
        store.bump();
      }
      return;
    }
    const ids = rowIds(row);
    if (p.shift) {
      const all = ids.length > 0 && ids.every((id) => selected.has(id));
      const base = selectedIds.length ? selectedIds : selectedId !== null ? [selectedId] : [];
      store.setSelection(all ? base.filter((id) => !ids.includes(id)) : [...base, ...ids]);
      return;
    }
    const now = performance.now();
    const last = lastNamePress.current;
    if (p.onName && last && last.key === row.key && now - last.at <= RENAME_WINDOW_MS) {
      lastNamePress.current = null;
      setRenaming(row.key);
      return;
    }
    lastNamePress.current = p.onName ? { key: row.key, at: now } : null;
    if (row.kind === 'object') store.setSelectedId(row.object.id);
    else store.setSelection(ids);
  };

  return (
    <section className="pm-objects" data-tour="objects" aria-label="Objects">
      <h2 className="pm-panel-title">Objects</h2>
      {empty ? <p className="pm-muted">Canvas is empty.</p> : (
        <div ref={scroller} className="pm-object-scroll" onPointerMove={onPointerMove}>
          <div style={{ height: virtual.getTotalSize(), position: 'relative' }} role="list">
            {virtual.getVirtualItems().map((v) => {
              const row = rows[v.index];
              const isSel = row.kind === 'object' ? selected.has(row.object.id)
                : row.layer.objects.length > 0 && row.layer.objects.every((o) => selected.has(o.id));
              return (
                <div key={row.key} role="listitem" data-row={row.key}
                  className={clsx('pm-object-row', isSel && 'pm-row-on', drop?.key === row.key &&
                    (drop.below ? 'pm-drop-below' : 'pm-drop-above'))}
                  style={{ position: 'absolute', top: 0, left: 0, right: 0, height: ROW_HEIGHT,
                    transform: `translateY(${v.start}px)`,
                    paddingLeft: row.kind === 'object' && row.inGroup ? 26 : 8 }}
                  onPointerDown={(e) => onPointerDown(e, row)} onPointerUp={() => onPointerUp(row)}>
                  <RowBody store={store} row={row} badge={badgeOf(editor, badgeTitles, row)}
                    item={row.kind === 'object' && items ? items.get(row.object.id) : undefined}
                    stamp={items ? 0 : docChange}
                    collapsed={row.kind === 'group' && collapsed.has(row.layer.id)} toggleCollapsed={toggleCollapsed}
                    renaming={renaming === row.key} setRenaming={setRenaming} />
                </div>
              );
            })}
          </div>
        </div>
      )}
    </section>
  );
}

interface KeptTitles { editor: Editor; stamp: number; titles: Map<number, string | null> }

/** The titles kept, less those of objects changed since (all of them when the engine cannot tell which). */
function currentTitles(editor: Editor, kept: KeptTitles | null): KeptTitles {
  const stamp = editor.changeStamp();
  // (An engine without a change record answers 0 at every change.)
  if (!kept || kept.editor !== editor || stamp === 0) return { editor, stamp, titles: new Map() };
  if (kept.stamp === stamp) return kept;
  const changed = editor.changedSince(kept.stamp);
  if (!changed) return { editor, stamp, titles: new Map() };
  for (const id of changed) kept.titles.delete(id);
  return { editor, stamp, titles: kept.titles };
}

/**
 * The plot badge's title of a row: its object's plot settings, or whether any object of the group has some.
 * `titles` keeps each object's title until the document changes.
 */
function badgeOf(editor: Editor, titles: Map<number, string | null>, row: Row): string | null {
  const title = (id: number) => {
    let t = titles.get(id);
    if (t === undefined) titles.set(id, (t = plotBadgeTitle(editor.objectPlot(id))));
    return t;
  };
  return row.kind === 'object' ? title(row.object.id)
    : row.layer.objects.some((o) => title(o.id) !== null) ? GROUP_BADGE_TITLE : null;
}

interface RowProps {
  store: EditorStore;
  row: Row;
  /** The object's render item as the canvas paints it: the same object while the object did not change. */
  item: RenderItem | undefined;
  /** Without an item to go by, the document's change stamp: the picture is read from the engine. */
  stamp: number;
  badge: string | null;
  collapsed: boolean;
  toggleCollapsed: (layerId: number) => void;
  renaming: boolean;
  setRenaming: (key: string | null) => void;
}

/** A row's content is the same when its record reads the same (the tree is read afresh at each change). */
function sameRowProps(a: RowProps, b: RowProps): boolean {
  return a.store === b.store && a.item === b.item && a.stamp === b.stamp && a.badge === b.badge && a.collapsed === b.collapsed
    && a.renaming === b.renaming && a.toggleCollapsed === b.toggleCollapsed && a.setRenaming === b.setRenaming
    && sameRow(a.row, b.row);
}

function sameRow(a: Row, b: Row): boolean {
  if (a.key !== b.key || a.kind !== b.kind) return false;
  const ra = a.kind === 'object' ? a.object : a.layer, rb = b.kind === 'object' ? b.object : b.layer;
  if (ra.name !== rb.name || ra.visible !== rb.visible || ra.locked !== rb.locked) return false;
  if (a.kind === 'object' && b.kind === 'object') return a.inGroup === b.inGroup;
  const ia = a.layer.objects, ib = b.layer.objects;
  return ia.length === ib.length && ia.every((o, i) => o.id === ib[i].id);
}

const RowBody = memo(function RowBody({ store, row, item, badge, collapsed: isCollapsed, toggleCollapsed, renaming,
  setRenaming }: RowProps) {
  const editor = store.editor;
  const commit = (change: () => void) => { change(); store.bump(); };
  const rec = row.kind === 'object' ? row.object : row.layer;
  const name = rec.name;
  const openPlot = () => {
    store.setSelection(rowIds(row));
    store.setDialogOpen('plotSettingsOpen', true);
  };
  const rename = (text: string) => {
    setRenaming(null);
    const next = text.trim();
    if (next === '' || next === name) return;
    commit(() => (row.kind === 'object' ? editor.setObjectName(row.object.id, next) : editor.setLayerName(row.layer.id, next)));
  };
  return (
    <>
      <span className="pm-grip" title="Drag to reorder"><GripVertical aria-hidden /></span>
      {row.kind === 'group' && (
        <button type="button" className="pm-row-button" aria-label={isCollapsed ? 'Expand' : 'Collapse'}
          title={isCollapsed ? 'Expand' : 'Collapse'} onClick={() => toggleCollapsed(row.layer.id)}>{isCollapsed ? <ChevronRight aria-hidden /> : <ChevronDown aria-hidden />}</button>
      )}
      <button type="button" className="pm-row-button" aria-label={rec.visible ? 'Hide' : 'Show'}
        title={rec.visible ? 'Hide' : 'Show'} onClick={() => commit(() => (row.kind === 'object'
          ? editor.setVisible(row.object.id, !rec.visible) : editor.setLayerVisible(row.layer.id, !rec.visible)))}>
        {rec.visible ? <Eye aria-hidden /> : <EyeOff aria-hidden />}
      </button>
      <button type="button" className="pm-row-button" aria-label={rec.locked ? 'Unlock' : 'Lock'}
        title={rec.locked ? 'Unlock' : 'Lock'} onClick={() => commit(() => (row.kind === 'object'
          ? editor.setObjectLocked(row.object.id, !rec.locked) : editor.setLayerLocked(row.layer.id, !rec.locked)))}>
        {rec.locked ? <Lock aria-hidden /> : <LockOpen aria-hidden />}
      </button>
      {badge && (
        <button type="button" className="pm-row-button pm-plot-badge" title={badge} aria-label={badge} onClick={openPlot}>
          <Waypoints aria-hidden />
        </button>
      )}
      {row.kind === 'object' && <Thumbnail editor={editor} id={row.object.id} item={item} />}
      {renaming ? (
        <input className="pm-rename" aria-label="Name" defaultValue={name} autoFocus
          onFocus={(e) => e.currentTarget.select()}
          onBlur={(e) => rename(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') e.currentTarget.blur();
            else if (e.key === 'Escape') { e.currentTarget.onblur = null; setRenaming(null); }
          }} />
      ) : (
        <span className="pm-object-name" title="Double-click to rename">{name}</span>
      )}
      <button type="button" className="pm-row-button" aria-label="Rename" title="Rename"
        onClick={() => setRenaming(row.key)}><Pencil aria-hidden /></button>
      {row.kind === 'object' ? (
        <button type="button" className="pm-row-button" aria-label="Delete" title="Delete" onClick={() => {
          editor.removeObject(row.object.id);
          if (store.getState().selectedId === row.object.id) store.setSelectedId(null);
          store.bump();
        }}><Trash2 aria-hidden /></button>
      ) : (
        <button type="button" className="pm-row-button" aria-label="Ungroup" title="Ungroup"
          onClick={() => commit(() => editor.ungroupLayer(row.layer.id))}><Ungroup aria-hidden /></button>
      )}
    </>
  );
}, sameRowProps);
