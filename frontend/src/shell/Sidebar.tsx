import { useEditorStore } from '../store/EditorProvider';
import { normalizeHex } from '../store/colors';

export function DocumentPalette() {
  const { store } = useEditorStore();
  const colors = store.editor.documentColors()
    .map((c) => (typeof c.color === 'string' ? normalizeHex(c.color) : null))
    .filter((c): c is string => c !== null);
  return (
    <aside className="pm-palette" data-tour="palette" aria-label="Document colors">
      {colors.map((c) => (
        <button key={c} type="button" className="pm-swatch" title={c} style={{ backgroundColor: c }} />
      ))}
    </aside>
  );
}

export function Sidebar() {
  const { store, selectedIds } = useEditorStore();
  const objects = store.editor.objectSummaries();
  return (
    <aside className="pm-sidebar">
      <section className="pm-inspector" data-tour="inspector">
        <h2 className="pm-panel-title">Inspector</h2>
        <p className="pm-muted">{selectedIds.length ? `${selectedIds.length} selected` : 'Nothing selected'}</p>
      </section>
      <section className="pm-objects" data-tour="objects">
        <h2 className="pm-panel-title">Objects</h2>
        <ul className="pm-object-list">
          {objects.map((o) => (
            <li key={o.id}>
              <button type="button" className="pm-object-row" aria-pressed={selectedIds.includes(o.id)}
                onClick={() => store.setSelectedId(o.id)}>
                {String(o.name)}
              </button>
            </li>
          ))}
        </ul>
      </section>
    </aside>
  );
}
