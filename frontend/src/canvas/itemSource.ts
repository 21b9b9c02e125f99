// Render items are the costliest engine answer the canvas asks for. The
// page keeps the list per engine document and, once the document may have
// changed (its change count moved), asks only for what changed since: a
// selection, a tool or an overlay answer repaints from the kept list, and an
// edit of one object reads that object's item alone. An item that did not
// change stays the same object, so views can tell changed objects apart.
import type { Editor } from '../engine/editor';
import { ImportCancelled } from '../engine/importClient';
import type { ItemsDelta, RenderItem } from '../engine/records';
import { nextTask } from '../engine/sliceLoad';

interface Kept {
  changes: number;
  byId: Map<number, RenderItem>;
  order: number[];
  items: RenderItem[];
  /** Counts the answers applied; `touched` holds the ids the last one named. */
  generation: number;
  touched: ReadonlySet<number>;
}

/**
 * One reader per engine document for the whole page (the engine answers
 * each delta against what it handed last), however many views read it.
 */
const kept = new WeakMap<Editor, Kept>();

function keptOf(editor: Editor): Kept {
  let k = kept.get(editor);
  if (!k) {
    k = { changes: -1, byId: new Map(), order: [], items: [], generation: 0, touched: new Set() };
    kept.set(editor, k);
  }
  return k;
}

/** The kept items of a document, brought up to date with the engine. */
function current(editor: Editor): Kept {
  const k = keptOf(editor);
  if (k.changes !== editor.changeCount) {
    apply(k, editor.renderItemsDelta(), new Set());
    k.changes = editor.changeCount;
  }
  return k;
}

/** Objects the engine looks at per part: a few milliseconds of plain items. */
export const PART_ITEMS = 1024;
/** The page's time per task before it yields (parts are asked until it is spent). */
const TASK_MS = 12;

export interface PartsOptions {
  /** Ends the reading; it then rejects with `ImportCancelled`. */
  signal?: AbortSignal;
  /** Called between tasks (the tests count the page's turns with it). */
  onYield?: () => void;
  now?: () => number;
  /** Objects per part. */
  most?: number;
}

/**
 * Brings the kept items of `editor` up to date in parts over several tasks,
 * so that a freshly loaded drawing's first list (every item written and
 * read) never holds the page in one task; the views that read the items
 * afterwards find them ready. What it holds on the way is what the engine
 * handed, so a view that asks meanwhile is answered as always.
 */
export async function readItemsInParts(editor: Editor, options: PartsOptions = {}): Promise<void> {
  const { signal, onYield, now = () => performance.now(), most = PART_ITEMS } = options;
  const k = keptOf(editor);
  const touched = new Set<number>();
  for (;;) {
    if (signal?.aborted) throw new ImportCancelled();
    if (k.changes === editor.changeCount) return;
    const start = now();
    do {
      const part = editor.renderItemsDeltaPart(most);
      if (apply(k, part, touched)) {
        k.changes = editor.changeCount;
        return;
      }
    } while (now() - start < TASK_MS);
    await nextTask();
    onYield?.();
  }
}

/** Each object's item by id, as the canvas paints it. */
export function itemsById(editor: Editor): ReadonlyMap<number, RenderItem> {
  return current(editor).byId;
}

/**
 * The ids from the top of the stack down (those without an item first).
 * The engine takes an object out of the stack in time proportional to what
 * lies above it: removing a large selection top first keeps that short.
 */
export function topFirst(editor: Editor, ids: readonly number[]): number[] {
  const { order } = current(editor);
  const rank = new Map<number, number>();
  for (let i = 0; i < order.length; i++) rank.set(order[i], i);
  const of = (id: number) => rank.get(id) ?? order.length;
  return [...ids].sort((a, b) => of(b) - of(a));
}

export class ItemSource {
  /** Bumped whenever the list answered changes. */
  version = 0;
  /** The ids whose items changed, came or went since the last list; null when the list was read whole. */
  lastChanged: ReadonlySet<number> | null = null;
  private editor: Editor | null = null;
  private items: RenderItem[] = [];
  private generation = -1;

  /** The list last answered for this document without asking the engine; null when there is none. */
  held(editor: Editor): RenderItem[] | null {
    return editor === this.editor ? this.items : null;
  }

  of(editor: Editor): RenderItem[] {
    const k = current(editor);
    if (editor !== this.editor || k.items !== this.items) {
      this.lastChanged = editor === this.editor && k.generation === this.generation + 1 ? k.touched : null;
      this.editor = editor;
      this.items = k.items;
      this.version += 1;
    }
    this.generation = k.generation;
    return this.items;
  }
}

/**
 * Applies one answer, whole or a part (its ids gathered in `touched`);
 * true when it completes the list, which is then put together anew.
 */
function apply(k: Kept, answer: ItemsDelta, touched: Set<number>): boolean {
  const [head, ...changed] = answer;
  for (const id of head.removed) {
    k.byId.delete(id);
    touched.add(id);
  }
  for (const item of changed) {
    k.byId.set(item.id, item);
    touched.add(item.id);
  }
  if (head.done === false) return false;
  if (head.order) k.order = head.order;
  if (touched.size || head.order) {
    const items: RenderItem[] = [];
    for (const id of k.order) {
      const item = k.byId.get(id);
      if (item) items.push(item);
    }
    k.items = items;
    k.generation += 1;
    k.touched = touched;
  }
  return true;
}
