import { useCallback } from 'react';
import { useEditorStore } from '../../store/EditorProvider';
import { fromPx, toPx } from '../../store/units';
import { DragSlider } from '../inspector/DragSlider';
import { shortNumber, typedNumber } from '../inspector/inspectorMath';
import { NumberField } from '../inspector/NumberField';
import { readShadow, type Shadow, SHADOW_KINDS, shadowAlpha, withAlpha } from './effects';

export function ShadowTab({ ids, shadow }: { ids: readonly number[]; shadow: Shadow | null }) {
  const { store } = useEditorStore();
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
      <div className="pm-segmented" role="group" aria-label="Type">
        {SHADOW_KINDS.map((k) => (
          <button key={k.value} type="button" title={k.title} aria-pressed={shadow.kind === k.value}
            className={shadow.kind === k.value ? 'pm-segment-on' : undefined} onClick={() => {
              for (const id of ids) editor.setShadowKind(id, k.value);
              store.bump();
            }}>{k.label}</button>
        ))}
      </div>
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
      <div className="pm-button-row">
        <button type="button" onClick={() => {
          for (const id of ids) editor.clearObjectShadow(id);
          store.bump();
        }}>Remove</button>
        <button type="button" onClick={() => {
          const made: number[] = [];
          for (const id of ids) {
            const n = editor.bakeShadow(id);
            if (n !== undefined) made.push(n);
          }
          store.bump();
          if (made.length) store.setSelection(made);
        }}>Convert to paths</button>
      </div>
    </div>
  );
}
