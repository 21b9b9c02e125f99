// One render item per object between document changes: the panels that
// show the primary object (Inspector, line section, paint swatches) each
// read its item while rendering, and asking the engine once a panel made a
// selection change cost three item reads of the same object.
import type { Editor } from '../engine/editor';
import type { RenderItem } from '../engine/records';

interface Kept { changes: number; items: Map<number, RenderItem | undefined> }

const kept = new WeakMap<Editor, Kept>();

/** `editor.objectRenderItem(id)`, read once per document change; shared, so never to be changed by the caller. */
export function objectItem(editor: Editor, id: number): RenderItem | undefined {
  let k = kept.get(editor);
  if (!k || k.changes !== editor.changeCount) kept.set(editor, (k = { changes: editor.changeCount, items: new Map() }));
  if (k.items.has(id)) return k.items.get(id);
  const item = editor.objectRenderItem(id);
  // A small map: the objects the panels show, not the document.
  if (k.items.size >= 64) k.items.clear();
  k.items.set(id, item);
  return item;
}
