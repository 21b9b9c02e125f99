import { useCallback } from 'react';
import type { EditorStore } from '../../store/editorStore';
import { objectItem } from '../../store/objectItems';
import { DragSlider } from '../inspector/DragSlider';
import { shortNumber, typedNumber } from '../inspector/inspectorMath';
import { NumberField } from '../inspector/NumberField';
import { Segmented } from '../inspector/Segmented';
import { usePerSelection } from '../inspector/selectionSubject';
import { dashSummary } from './dash';
import { DashDialog } from './DashDialog';

type Align = 'inside' | 'center' | 'outside';

const ALIGNS: readonly { value: Align; label: string; title: string }[] = [
  { value: 'inside', label: 'Inside', title: 'The whole width within the shape, so the cut size does not change.' },
  { value: 'center', label: 'Center', title: 'Half in, half out: the line straddles the edge.' },
  { value: 'outside', label: 'Outside', title: 'The whole width beyond the edge, as a halo around the shape.' },
];

export function LineSection({ store, primary, ids }: { store: EditorStore; primary: number; ids: readonly number[] }) {
  const [dashOpen, setDashOpen] = usePerSelection(false);
  const editor = store.editor;
  const stroke = objectItem(editor, primary)?.stroke as { width?: number; align?: string } | undefined;
  const setWidth = useCallback((w: number) => {
    for (const id of ids) editor.setStrokeWidth(id, w);
  }, [editor, ids]);
  const release = useCallback(() => store.bump(), [store]);
  if (!stroke) {
    return (
      <section className="pm-inspector-section" aria-label="Line">
        <h3>Line</h3>
        <p className="pm-muted">No stroke.</p>
      </section>
    );
  }
  const width = typeof stroke.width === 'number' ? stroke.width : 0;
  const align = stroke.align === 'inside' || stroke.align === 'outside' ? stroke.align : 'center';
  const hasProfile = (editor.strokeProfile(primary) as { stops?: unknown[] } | undefined)?.stops?.length;
  return (
    <section className="pm-inspector-section" aria-label="Line">
      <h3>Line</h3>
      <div className="pm-field-row">
        <DragSlider label="Stroke width" value={width} min={0} max={24} step={0.25}
          onDrag={(v) => { setWidth(v); store.refresh(); }} onRelease={release} />
        <NumberField label="Width" shown={shortNumber(width)} step={0.25} min={0} onApply={(t) => {
          const n = typedNumber(t);
          if (n === null || n < 0) return;
          setWidth(n);
          store.bump();
        }} />
      </div>
      <Segmented label="Align" options={ALIGNS} value={align} onChoose={(a) => {
        for (const id of ids) editor.setStrokeAlign(id, a);
        store.bump();
      }} />
      <div className="pm-field-row">
        <span className="pm-muted">Dash</span>
        <span className="pm-dash-summary">{dashSummary(editor.strokeDash(primary), store.unit)}</span>
        <button type="button" onClick={() => setDashOpen(true)}>Edit…</button>
      </div>
      {hasProfile ? (
        <button type="button" onClick={() => {
          for (const id of ids) editor.clearStrokeProfile(id);
          store.bump();
        }}>Reset stroke profile</button>
      ) : null}
      {dashOpen && <DashDialog store={store} ids={ids} onClose={() => setDashOpen(false)} />}
    </section>
  );
}
