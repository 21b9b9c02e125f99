import { Trash2 } from 'lucide-react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { objectItem } from '../../store/objectItems';
import { EffectsSection } from '../effects/EffectsSection';
import { SceneSection } from '../effects/SceneSection';
import { LineSection } from '../stroke/LineSection';
import { AlignSection } from './AlignSection';
import { ArrowSection } from './ArrowSection';
import { CornersSection } from './CornersSection';
import { DimensionsSection } from './DimensionsSection';
import { NodeCornerSection } from './NodeCornerSection';
import { OpacitySection } from './OpacitySection';
import { SelectionSubject, useSelectionSerial } from './selectionSubject';
import { inspectorTargets } from './targets';

/** Shows and edits the selection: every section acts on all targets and shows the primary object's values. */
export function Inspector() {
  const store = useStore();
  const state = useEditorStore((s) => ({ selectedIds: s.selectedIds, selectedId: s.selectedId,
    nodeSel: s.tool === 'node' ? s.nodeSel : null, enable3d: s.enable3d, docChange: s.docChange }));
  const { selectedId } = state;
  const editor = store.editor;
  const ids = inspectorTargets(state);
  const item = selectedId !== null ? objectItem(editor, selectedId) : undefined;
  // Kept mounted from one selection to the next: each section shows the new
  // one's values, and what a field held for the last one stays with it.
  const serial = useSelectionSerial(state.selectedIds, selectedId);
  return (
    <section className="pm-inspector" data-tour="inspector" aria-label="Inspector">
      <h2 className="pm-panel-title">Inspector</h2>
      {selectedId === null || !item ? <p className="pm-muted">No selection.</p> : (
        <SelectionSubject.Provider value={serial}><div className="pm-inspector-body">
          <p className="pm-inspector-name">
            {state.selectedIds.length > 1 ? `${state.selectedIds.length} objects` : String(item.name)}
          </p>
          {state.nodeSel && (
            <NodeCornerSection store={store} primary={selectedId} node={state.nodeSel} />
          )}
          <AlignSection store={store} ids={ids} />
          <DimensionsSection store={store} ids={ids} />
          <CornersSection store={store} primary={selectedId} ids={ids} />
          <ArrowSection store={store} primary={selectedId} ids={ids} />
          <OpacitySection store={store} primary={selectedId} ids={ids} />
          <LineSection store={store} primary={selectedId} ids={ids} />
          <EffectsSection primary={selectedId} ids={ids} />
          {state.enable3d && <SceneSection />}
          <button type="button" className="pm-danger-button" onClick={() => {
            editor.removeObject(selectedId);
            store.bump();
          }}><Trash2 aria-hidden /> Delete</button>
        </div></SelectionSubject.Provider>
      )}
    </section>
  );
}
