// Stacking order and mirroring of the selection, over the engine's layer
// tree (bottom of the stack first).
import type { Editor } from '../../engine/editor';
import type { Affine } from '../../engine/records';
import { about, multiply, scaling, toAffine } from '../matrix';

export type StackMove = 'top' | 'up' | 'down' | 'bottom';

interface TreeLayer { id: number; isGroup: boolean; objects: { id: number }[] }

function tree(editor: Editor): TreeLayer[] {
  return (editor.layerTree() as unknown as TreeLayer[]).filter((l) => l && Array.isArray(l.objects));
}

/**
 * Moves the listed ids one rule's worth within a list read afresh before
 * every single move; `place(id, before)` puts id directly under `before`
 * (0 for the top).
 */
export function restack(how: StackMove, moving: ReadonlySet<number>, read: () => number[],
  place: (id: number, before: number) => void): void {
  const start = read().filter((id) => moving.has(id));
  const bottomFirst = how === 'top' || how === 'down';
  const ids = bottomFirst ? start : [...start].reverse();
  for (const id of ids) {
    const order = read();
    const i = order.indexOf(id);
    if (i < 0) continue;
    switch (how) {
      case 'top': place(id, 0); break;
      case 'bottom': if (i > 0) place(id, order[0]); break;
      case 'up':
        if (i < order.length - 1 && !moving.has(order[i + 1])) place(id, order[i + 2] ?? 0);
        break;
      case 'down':
        if (i > 0 && !moving.has(order[i - 1])) place(id, order[i - 1]);
        break;
    }
  }
}

/** Restacks the selected objects: top-level ones move with their layers, grouped ones within their group. */
export function arrange(editor: Editor, selected: readonly number[], how: StackMove): void {
  const layers = tree(editor);
  const movingLayers = new Set<number>();
  const byGroup = new Map<number, Set<number>>();
  for (const id of selected) {
    const layer = layers.find((l) => l.objects.some((o) => o.id === id));
    if (!layer) continue;
    if (layer.isGroup) {
      const set = byGroup.get(layer.id) ?? new Set<number>();
      set.add(id);
      byGroup.set(layer.id, set);
    } else movingLayers.add(layer.id);
  }
  if (movingLayers.size) {
    restack(how, movingLayers, () => tree(editor).map((l) => l.id), (id, before) => editor.moveLayer(id, before));
  }
  for (const [group, ids] of byGroup) {
    restack(how, ids, () => Array.from(editor.layerObjectIds(group)), (id, before) => editor.moveObject(id, group, before));
  }
}

/** Copies the targets mirrored across the right (horizontal) or bottom (vertical) edge of their union; the copies' ids. */
export function mirror(editor: Editor, targets: readonly number[], axis: 'h' | 'v'): number[] {
  const box = editor.selectionBounds(targets);
  if (!box || box.length < 4) return [];
  const flip: Affine = axis === 'h' ? about(scaling(-1, 1), box[2], 0) : about(scaling(1, -1), 0, box[3]);
  const copies = Array.from(editor.pasteObjects(editor.copyObjects(targets), 0, 0));
  for (const id of copies) {
    const t = toAffine(editor.objectTransform(id));
    if (!t) continue;
    const m = multiply(flip, t);
    editor.setObjectTransform(id, m[0], m[1], m[2], m[3], m[4], m[5]);
  }
  return copies;
}
