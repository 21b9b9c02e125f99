import type { EditorStore } from '../../store/editorStore';
import { typedNumber, wholeIn } from './inspectorMath';
import { NumberField } from './NumberField';

interface Corners { kind: 'polygon' | 'star'; corners: number; innerRatio: number }

function readCorners(rec: unknown): Corners | null {
  const r = rec as Record<string, unknown> | undefined;
  if (!r || (r.kind !== 'polygon' && r.kind !== 'star')) return null;
  const corners = typeof r.corners === 'number' ? r.corners : 0;
  const innerRatio = typeof r.innerRatio === 'number' ? r.innerRatio : 0.5;
  return { kind: r.kind, corners, innerRatio };
}

export function CornersSection({ store, primary, ids }: { store: EditorStore; primary: number; ids: readonly number[] }) {
  const c = readCorners(store.editor.objectCorners(primary));
  if (!c) return null;
  const star = c.kind === 'star';
  const set = (count: number, ratio: number) => {
    let changed = false;
    for (const id of ids) {
      const own = readCorners(store.editor.objectCorners(id));
      if (!own) continue;
      changed = store.editor.setObjectCorners(id, count, own.kind === 'star' ? ratio : own.innerRatio) || changed;
    }
    if (changed) store.bump();
  };
  const onCount = (text: string) => {
    const n = typedNumber(text);
    if (n !== null) set(wholeIn(n, star ? 2 : 3, 64), c.innerRatio);
  };
  const onInner = (text: string) => {
    const n = typedNumber(text);
    if (n !== null) set(c.corners, Math.round(Math.min(95, Math.max(5, n)) / 5) * 5 / 100);
  };
  return (
    <section className="pm-inspector-section" aria-label={star ? 'Star' : 'Polygon'}>
      <h3>{star ? 'Star' : 'Polygon'}</h3>
      <div className="pm-field-row">
        <NumberField label={star ? 'Points' : 'Sides'} shown={String(c.corners)} step={1} min={star ? 2 : 3} max={64}
          onApply={onCount} />
        {star && (
          <NumberField label="Inner (%)" shown={String(Math.round(c.innerRatio * 100))} step={5} min={5} max={95}
            onApply={onInner} />
        )}
      </div>
    </section>
  );
}
