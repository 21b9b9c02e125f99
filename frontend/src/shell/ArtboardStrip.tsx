import clsx from 'clsx';
import { Plus } from 'lucide-react';
import { useRef, useState } from 'react';
import { ContextMenu } from '../canvas/ContextMenu';
import { useEditorStore, useStore } from '../store/EditorProvider';
import { fields } from '../store/slices';
import { ConfirmDialog } from './ConfirmDialog';
import { useTabInSight } from './tabInSight';
import './artboardStrip.css';

const MENU_EDGE_PX = 6;

/** The artboards of the active project along the bottom of the canvas: switch, add, duplicate, rename, reorder, delete. */
export function ArtboardStrip() {
  const store = useStore();
  const { sheetNames, activeSheet } = useEditorStore(fields('sheetNames', 'activeSheet'));
  const strip = useRef<HTMLDivElement>(null);
  useTabInSight(strip, '.pm-sheet-tab-active', `${activeSheet}/${sheetNames.length}`);
  const [editing, setEditing] = useState<number | null>(null);
  const [menu, setMenu] = useState<{ x: number; y: number; index: number } | null>(null);
  const [asking, setAsking] = useState<number | null>(null);
  const [dragged, setDragged] = useState<number | null>(null);

  const activate = (i: number) => {
    if (i === store.getState().activeSheet) return;
    store.selectSheet(i);
    store.zoomToFit();
  };
  const remove = (i: number) => {
    store.removeSheet(i);
    store.zoomToFit();
  };
  const askRemove = (i: number) => {
    if (store.editor.sheetCount() <= 1) return;
    if (i === store.getState().activeSheet && store.editor.objectSummaries().length > 0) setAsking(i);
    else remove(i);
  };

  const items = (i: number) => [
    { label: 'Rename', action: () => setEditing(i) },
    { label: 'Duplicate', action: () => { store.duplicateSheet(i); store.zoomToFit(); } },
    { label: 'Delete', action: () => askRemove(i), disabled: sheetNames.length <= 1 },
  ];

  return (
    <div ref={strip} className="pm-sheet-tabs" data-tour="sheet-tabs" role="tablist" aria-label="Artboards">
      {sheetNames.map((name, i) => (
        <div key={`${i}:${name}`} role="tab" tabIndex={0} aria-selected={i === activeSheet} title={name}
          className={clsx('pm-sheet-tab', i === activeSheet && 'pm-sheet-tab-active')}
          draggable={editing === null}
          onDragStart={(e) => {
            // Text dragged out of the name field is not the tab.
            if (editing !== null) return;
            setDragged(i);
            e.dataTransfer.effectAllowed = 'move';
          }}
          onDragOver={(e) => { if (dragged !== null) e.preventDefault(); }}
          onDrop={(e) => {
            e.preventDefault();
            if (dragged !== null && dragged !== i) store.moveSheet(dragged, i);
            setDragged(null);
          }}
          onDragEnd={() => setDragged(null)}
          onClick={() => activate(i)}
          onDoubleClick={() => setEditing(i)}
          onKeyDown={(e) => { if (editing === null && (e.key === 'Enter' || e.key === ' ')) activate(i); }}
          onContextMenu={(e) => {
            e.preventDefault();
            activate(i);
            setMenu({ x: e.clientX, y: e.clientY, index: i });
          }}>
          {editing === i ? <NameField name={name} onDone={(next) => {
            setEditing(null);
            const trimmed = next?.trim();
            if (trimmed) store.renameSheet(i, trimmed);
          }} /> : name}
        </div>
      ))}
      <button type="button" className="pm-icon-button pm-sheet-add" aria-label="Add artboard" title="Add artboard"
        onClick={() => {
          store.addSheet(store.editor.width, store.editor.height);
          store.zoomToFit();
        }}>
        <Plus aria-hidden />
      </button>
      {menu && (
        <ContextMenu menu={{ x: menu.x, y: menu.y, items: items(menu.index) }} className="pm-context-menu pm-sheet-menu"
          bounds={{ w: window.innerWidth, h: window.innerHeight }} edge={MENU_EDGE_PX} closeOnKey
          onClose={() => setMenu(null)} />
      )}
      <ConfirmDialog open={asking !== null} title="Delete artboard"
        text={`\u201c${asking !== null ? sheetNames[asking] ?? '' : ''}\u201d and everything on it will be deleted.`}
        keep="Cancel" confirm="Delete" onClose={() => setAsking(null)}
        onConfirm={() => { if (asking !== null) remove(asking); }} />
    </div>
  );
}

/** The name being edited, selected at first; Enter or leaving the field gives the text, Escape gives null. */
function NameField({ name, onDone }: { name: string; onDone: (text: string | null) => void }) {
  const [text, setText] = useState(name);
  const [done, setDone] = useState(false);
  const finish = (value: string | null) => {
    if (done) return;
    setDone(true);
    onDone(value);
  };
  return (
    <input className="pm-sheet-name" aria-label="Artboard name" value={text} autoFocus
      onFocus={(e) => e.currentTarget.select()}
      onChange={(e) => setText(e.target.value)}
      onClick={(e) => e.stopPropagation()}
      onDoubleClick={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === 'Enter') finish(text);
        else if (e.key === 'Escape') finish(null);
      }}
      onBlur={() => finish(text)} />
  );
}
