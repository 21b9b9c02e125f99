import {
  AlignCenterHorizontal, AlignCenterVertical, AlignEndHorizontal, AlignEndVertical, AlignStartHorizontal,
  AlignStartVertical, Crosshair,
} from 'lucide-react';
import type { EditorStore } from '../../store/editorStore';
import { ALIGN_BUTTONS, type AlignMode, alignShift, type Box, unionBox } from './inspectorMath';

const ICONS: Record<AlignMode, typeof Crosshair> = {
  left: AlignStartVertical, center: AlignCenterVertical, right: AlignEndVertical, top: AlignStartHorizontal,
  middle: AlignCenterHorizontal, bottom: AlignEndHorizontal, both: Crosshair,
};

export function boxesOf(store: EditorStore, ids: readonly number[]): { id: number; box: Box }[] {
  const out: { id: number; box: Box }[] = [];
  for (const id of ids) {
    const b = store.editor.objectBounds(id);
    if (b && b.length === 4) out.push({ id, box: [b[0], b[1], b[2], b[3]] });
  }
  return out;
}

/** Whether at least two of the objects have a box: the section asks no more of a large selection until a click. */
function twoBoxes(store: EditorStore, ids: readonly number[]): boolean {
  let found = 0;
  for (const id of ids) {
    const b = store.editor.objectBounds(id);
    if (b && b.length === 4 && ++found === 2) return true;
  }
  return false;
}

export function AlignSection({ store, ids }: { store: EditorStore; ids: readonly number[] }) {
  if (!twoBoxes(store, ids)) return null;
  const align = (mode: AlignMode) => {
    const boxes = boxesOf(store, ids);
    const union = unionBox(boxes.map((b) => b.box))!;
    let moved = false;
    for (const { id, box } of boxes) {
      const [dx, dy] = alignShift(box, union, mode);
      if (dx === 0 && dy === 0) continue;
      store.editor.translateObject(id, dx, dy);
      moved = true;
    }
    if (moved) store.bump();
  };
  return (
    <section className="pm-inspector-section" aria-label="Align">
      <h3>Align</h3>
      <div className="pm-button-row">
        {ALIGN_BUTTONS.map(({ mode, label }) => {
          const Icon = ICONS[mode];
          return (
            <button key={mode} type="button" className="pm-icon-button" aria-label={label} title={label}
              onClick={() => align(mode)}>
              <Icon aria-hidden />
            </button>
          );
        })}
      </div>
    </section>
  );
}
