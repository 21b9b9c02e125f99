// Render items are the costliest engine answer the canvas asks for. The
// canvas keeps the list per engine document and, once the document may
// have changed (its change count moved), asks only for what changed since:
// a selection, a tool or an overlay answer repaints from the kept list, and
// an edit of one object reads that object's item alone.
import type { Editor } from '../engine/editor';
import type { RenderItem } from '../engine/records';

interface Kept {
  changes: number;
  byId: Map<number, RenderItem>;
  order: number[];
  items: RenderItem[];
}

/**
 * One reader per engine document for the whole page (the engine answers
 * each delta against what it handed last), however often the canvas that
 * reads it is mounted.
 */
const kept = new WeakMap<Editor, Kept>();

export class ItemSource {
  /** Bumped whenever the list answered changes. */
  version = 0;
  /** The ids whose items changed, came or went at the last change; null when the list was read whole. */
  lastChanged: ReadonlySet<number> | null = null;
  private editor: Editor | null = null;
  private items: RenderItem[] = [];

  /** The list last answered for this document without asking the engine; null when there is none. */
  held(editor: Editor): RenderItem[] | null {
    return editor === this.editor ? this.items : null;
  }

  of(editor: Editor): RenderItem[] {
    let k = kept.get(editor);
    const fresh = !k;
    if (!k) {
      k = { changes: -1, byId: new Map(), order: [], items: [] };
      kept.set(editor, k);
    }
    if (k.changes !== editor.changeCount) {
      this.lastChanged = apply(editor, k);
      k.changes = editor.changeCount;
    }
    if (editor !== this.editor || k.items !== this.items) {
      if (editor !== this.editor || fresh) this.lastChanged = null;
      this.editor = editor;
      this.items = k.items;
      this.version += 1;
    }
    return this.items;
  }
}

function apply(editor: Editor, k: Kept): Set<number> {
  const [head, ...changed] = editor.renderItemsDelta();
  const touched = new Set<number>();
  for (const id of head.removed) {
    k.byId.delete(id);
    touched.add(id);
  }
  for (const item of changed) {
    k.byId.set(item.id, item);
    touched.add(item.id);
  }
  if (head.order) k.order = head.order;
  if (touched.size || head.order) {
    const items: RenderItem[] = [];
    for (const id of k.order) {
      const item = k.byId.get(id);
      if (item) items.push(item);
    }
    k.items = items;
  }
  return touched;
}
