import { useCallback } from 'react';
import type { EditorStore } from '../../store/editorStore';
import { DragSlider } from './DragSlider';
import { clamp, typedNumber } from './inspectorMath';
import { NumberField } from './NumberField';

export function OpacitySection({ store, primary, ids }: { store: EditorStore; primary: number; ids: readonly number[] }) {
  const shown = Math.round(store.editor.objectOpacity(primary) * 100);
  const set = useCallback((percent: number) => {
    for (const id of ids) store.editor.setObjectOpacity(id, clamp(percent / 100, 0, 1));
  }, [store, ids]);
  const release = useCallback(() => store.bump(), [store]);
  return (
    <section className="pm-inspector-section" aria-label="Opacity">
      <h3>Opacity</h3>
      <div className="pm-field-row">
        <DragSlider label="Opacity" value={shown} min={0} max={100} step={1}
          onDrag={(v) => { set(v); store.refresh(); }} onRelease={release} />
        <NumberField label="%" shown={String(shown)} step={5} min={0} max={100} onApply={(t) => {
          const n = typedNumber(t);
          if (n === null) return;
          set(n);
          store.bump();
        }} />
      </div>
    </section>
  );
}
