import { selectionUnion } from '../../canvas/frame';
import { toAffine } from '../../canvas/matrix';
import type { EditorStore } from '../../store/editorStore';
import { fromPx, toPx } from '../../store/units';
import { resized, scaleAbout, scaledTransform, shortNumber, typedNumber } from './inspectorMath';
import { NumberField } from './NumberField';
import { usePerSelection } from './selectionSubject';

export function DimensionsSection({ store, ids }: { store: EditorStore; ids: readonly number[] }) {
  const [constrain, setConstrain] = usePerSelection(true);
  const unit = store.unit;
  // The canvas's own record of the selection's box: asked of the engine once for both.
  const union = selectionUnion(store.editor, ids);
  if (!union) return null;
  const old = { w: union[2] - union[0], h: union[3] - union[1] };
  const apply = (side: 'w' | 'h', text: string) => {
    const typed = typedNumber(text);
    const size = resized(old, side, typed === null ? null : toPx(typed, unit), constrain);
    if (!size) return;
    const factor = scaleAbout(union, size);
    for (const id of ids) {
      const t = toAffine(store.editor.objectTransform(id));
      if (!t) continue;
      store.editor.setObjectTransform(id, ...scaledTransform(t, factor));
    }
    store.bump();
  };
  return (
    <section className="pm-inspector-section" aria-label="Dimensions">
      <h3>Dimensions ({unit})</h3>
      <div className="pm-field-row">
        <NumberField label="Width" shown={shortNumber(fromPx(old.w, unit))} step={unit === 'mm' ? 1 : 0.05}
          onApply={(t) => apply('w', t)} />
        <NumberField label="Height" shown={shortNumber(fromPx(old.h, unit))} step={unit === 'mm' ? 1 : 0.05}
          onApply={(t) => apply('h', t)} />
      </div>
      <label className="pm-check">
        <input type="checkbox" checked={constrain} onChange={(e) => setConstrain(e.target.checked)} />
        Constrain proportions
      </label>
    </section>
  );
}
