import type { EditorStore } from '../../store/editorStore';
import { fromPx, toPx } from '../../store/units';
import {
  ARROW_FIELDS, type ArrowField, arrowParam, arrowScales, clamp, readArrow, shortNumber, typedNumber,
} from './inspectorMath';
import { NumberField } from './NumberField';

const SWEEP_TITLE = 'How far the barbs sweep. 0 is a flat back; positive leans it toward the tip, negative cuts a notch into the shaft.';

export function ArrowSection({ store, primary, ids }: { store: EditorStore; primary: number; ids: readonly number[] }) {
  const editor = store.editor;
  const arrow = readArrow(editor.objectArrow(primary));
  if (!arrow) return null;
  const unit = store.unit;
  const scales = arrowScales(editor.objectTransform(primary));
  const update = (change: (id: number) => Partial<ReturnType<typeof readArrow> & object>) => {
    let changed = false;
    for (const id of ids) {
      const own = readArrow(editor.objectArrow(id));
      if (!own) continue;
      const a = { ...own, ...change(id) };
      changed = editor.setObjectArrow(id, a.length, a.shaftWidth, a.headLength, a.headWidth, a.headAngle) || changed;
    }
    if (changed) store.bump();
  };
  const setLength = (field: ArrowField, text: string) => {
    const n = typedNumber(text);
    if (n === null || n < 0) return;
    const px = toPx(n, unit);
    update((id) => ({ [field]: arrowParam(px, field, editor.objectTransform(id)) }));
  };
  const setSweep = (text: string) => {
    const n = typedNumber(text);
    if (n !== null) update(() => ({ headAngle: clamp(n, -75, 75) }));
  };
  return (
    <section className="pm-inspector-section" aria-label="Arrow">
      <h3>Arrow</h3>
      <div className="pm-field-grid">
        {ARROW_FIELDS.map(({ key, label, along }) => (
          <NumberField key={key} label={`${label} (${unit})`} min={0}
            shown={shortNumber(fromPx(arrow[key] * (along ? scales.along : scales.across), unit))}
            step={unit === 'mm' ? 0.5 : 0.02} onApply={(t) => setLength(key, t)} />
        ))}
        <NumberField label="Sweep (°)" title={SWEEP_TITLE} shown={shortNumber(arrow.headAngle)} step={5} min={-75}
          max={75} onApply={setSweep} />
      </div>
    </section>
  );
}
