import { useEffect } from 'react';
import type { EditorStore } from '../../store/editorStore';
import type { NodeRef } from '../../store/state';
import { toPx } from '../../store/units';
import { typedNumber } from './inspectorMath';
import { usePerSelection } from './selectionSubject';

/** Rounds or chamfers the selected anchor of the primary object (node tool). */
export function NodeCornerSection({ store, primary, node }: { store: EditorStore; primary: number; node: NodeRef }) {
  const unit = store.unit;
  const fallback = unit === 'mm' ? '5' : '0.25';
  const [text, setText] = usePerSelection(fallback);
  useEffect(() => setText(fallback), [fallback]);
  const apply = (how: 'fillet' | 'chamfer') => {
    const n = typedNumber(text);
    if (n === null || !(n > 0)) return;
    const size = toPx(n, unit);
    const editor = store.editor;
    const done = how === 'fillet' ? editor.filletCorner(primary, node.si, node.ai, size)
      : editor.chamferCorner(primary, node.si, node.ai, size);
    if (!done) return;
    store.setNodeSel(null);
    store.bump();
  };
  return (
    <section className="pm-inspector-section" aria-label="Corner">
      <h3>Corner ({unit})</h3>
      <div className="pm-field-row">
        <input type="number" aria-label={`Corner (${unit})`} min={0} value={text} onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key !== 'Enter') return;
            // Rounding unmounts this field, so the canvas would otherwise take the Enter as its own and switch tools.
            e.stopPropagation();
            apply('fillet');
          }} />
        <button type="button" title="Round with this radius" onClick={() => apply('fillet')}>Round</button>
        <button type="button" title="Cut straight across, this far back along each edge"
          onClick={() => apply('chamfer')}>Chamfer</button>
      </div>
    </section>
  );
}
