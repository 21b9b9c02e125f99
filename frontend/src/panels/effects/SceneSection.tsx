import { useStore } from '../../store/EditorProvider';
import { shortNumber, typedNumber } from '../inspector/inspectorMath';
import { NumberField } from '../inspector/NumberField';

export const SCENE_PRESETS: readonly { label: string; tilt: number; turn: number }[] = [
  { label: 'Front', tilt: 0, turn: 0 }, { label: 'Isometric', tilt: 35.264, turn: -45 },
  { label: 'Dimetric', tilt: 20, turn: -30 },
];

export function SceneSection() {
  const store = useStore();
  const tilt = store.camTilt, turn = store.camTurn;
  return (
    <section className="pm-inspector-section" aria-label="Scene view">
      <h3>Scene view</h3>
      <div className="pm-field-row">
        <NumberField label="Tilt°" shown={shortNumber(tilt)} step={5} onApply={(t) => {
          const n = typedNumber(t);
          if (n !== null) store.setCamera(n, turn);
        }} />
        <NumberField label="Turn°" shown={shortNumber(turn)} step={5} onApply={(t) => {
          const n = typedNumber(t);
          if (n !== null) store.setCamera(tilt, n);
        }} />
      </div>
      <div className="pm-button-row">
        {SCENE_PRESETS.map((p) => (
          <button key={p.label} type="button" onClick={() => store.setCamera(p.tilt, p.turn)}>{p.label}</button>
        ))}
      </div>
      <div className="pm-button-row">
        <button type="button" onClick={store.pivotOnSelection}>Pivot on selection</button>
        <button type="button" disabled={!store.hasPinnedPivot} onClick={store.clearPivot}>Pivot on all</button>
      </div>
    </section>
  );
}
