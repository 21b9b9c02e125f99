import { useCallback } from 'react';
import { useStore } from '../../store/EditorProvider';
import { fromPx, toPx } from '../../store/units';
import { DragSlider } from '../inspector/DragSlider';
import { EffectButtons } from './EffectButtons';
import { shortNumber, typedNumber } from '../inspector/inspectorMath';
import { NumberField } from '../inspector/NumberField';
import { Segmented } from '../inspector/Segmented';
import { readShadow, type Shadow, SHADOW_KINDS, shadowAlpha, withAlpha } from './effects';

export function ShadowTab({ ids, shadow }: { ids: readonly number[]; shadow: Shadow | null }) {
  const store = useStore();
  const editor = store.editor;
  const unit = store.unit;
  const merge = useCallback((patch: (own: Shadow) => Partial<Shadow>) => {
    for (const id of ids) {
      const own = readShadow(editor.objectShadow(id));
      if (own) editor.setObjectShadow(id, { ...own, ...patch(own) });
    }
  }, [editor, ids]);
  const release = useCallback(() => store.bump(), [store]);
  if (!shadow) {
    return (
      <button type="button" onClick={() => {
        for (const id of ids) editor.setShadowKind(id, 'drop');
        store.bump();
      }}>Add a shadow</button>
    );
  }
  const length = (key: 'expand' | 'round', label: string) => (
    <NumberField label={`${label} (${unit})`} shown={shortNumber(fromPx(shadow[key], unit))} min={0}
      step={unit === 'mm' ? 0.5 : 0.02} onApply={(t) => {
        const n = typedNumber(t);
        if (n === null || n < 0) return;
        merge(() => ({ [key]: toPx(n, unit) }));
        store.bump();
      }} />
  );
  return (
    <div className="pm-effect-tab" aria-label="Shadow">
      <Segmented label="Type" options={SHADOW_KINDS} value={shadow.kind} onChoose={(kind) => {
        for (const id of ids) editor.setShadowKind(id, kind);
        store.bump();
      }} />
      <div className="pm-field-row">
        <span className="pm-muted">Color</span>
        <button type="button" className="pm-swatch" aria-label="Shadow color"
          title={`Shadow: ${shadow.color} (click to edit)`} style={{ backgroundColor: shadow.color }}
          onClick={() => store.openColorChooser('shadow')} />
      </div>
      <label className="pm-field">
        <span>Opacity</span>
        <DragSlider label="Shadow opacity" value={shadowAlpha(shadow.color)} min={0} max={255} step={1}
          onDrag={(v) => {
            const color = withAlpha(shadow.color, v);
            merge(() => ({ color }));
            store.refresh();
          }} onRelease={release} />
      </label>
      <div className="pm-field-row">
        {length('expand', 'Expand')}
        {length('round', 'Round')}
      </div>
      <EffectButtons store={store} ids={ids} clear={(id) => editor.clearObjectShadow(id)}
        bake={(id) => editor.bakeShadow(id)} />
    </div>
  );
}
