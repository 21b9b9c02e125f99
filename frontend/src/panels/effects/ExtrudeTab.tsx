import { useStore } from '../../store/EditorProvider';
import { fromPx, toPx } from '../../store/units';
import { shortNumber, typedNumber } from '../inspector/inspectorMath';
import { NumberField } from '../inspector/NumberField';
import { EffectButtons } from './EffectButtons';
import { defaultExtrude, type Extrude, readExtrude } from './effects';

const ISOMETRIC = { tilt: 35.264, turn: -45 };

export function ExtrudeTab({ primary, ids }: { primary: number; ids: readonly number[] }) {
  const store = useStore();
  const editor = store.editor;
  const unit = store.unit;
  const extrude = readExtrude(editor.objectExtrude(primary));
  const merge = (patch: Partial<Extrude>) => {
    for (const id of ids) {
      const own = readExtrude(editor.objectExtrude(id));
      if (own) editor.setObjectExtrude(id, { ...own, ...patch });
    }
    store.bump();
  };
  const toggle = (on: boolean) => {
    if (!on) {
      for (const id of ids) editor.clearObjectExtrude(id);
      store.bump();
      return;
    }
    for (const id of ids) editor.setObjectExtrude(id, readExtrude(editor.objectExtrude(id)) ?? defaultExtrude(unit));
    store.bump();
    if (!store.show3d) {
      const flat = store.camTilt === 0 && store.camTurn === 0;
      store.setCamera(flat ? ISOMETRIC.tilt : store.camTilt, flat ? ISOMETRIC.turn : store.camTurn);
    }
  };
  return (
    <div className="pm-effect-tab" aria-label="3D">
      <label className="pm-check">
        <input type="checkbox" checked={extrude !== null} onChange={(e) => toggle(e.target.checked)} />
        Extrude into 3D
      </label>
      {extrude && (
        <>
          <NumberField label={`Depth (${unit})`} shown={shortNumber(fromPx(extrude.depth, unit))} min={0}
            step={unit === 'mm' ? 1 : 0.05} onApply={(t) => {
              const n = typedNumber(t);
              if (n !== null && n > 0) merge({ depth: toPx(n, unit) });
            }} />
          <label className="pm-check">
            <input type="checkbox" checked={extrude.shaded} onChange={(e) => merge({ shaded: e.target.checked })} />
            Shade faces
          </label>
          <EffectButtons store={store} ids={ids} bake={(id) => editor.bakeExtrude(id)} />
        </>
      )}
    </div>
  );
}
