// What moves in a frame: the selection under a drag matrix, or a node
// drag's object. Worked out once per gesture (the item list and the
// selection stay the same objects while a drag lasts) so that a pointer
// move costs what moves, not what the document holds.
import type { Affine, RenderItem } from '../engine/records';

export interface Moving {
  ids: ReadonlySet<number>;
  /** The moving items, in paint order, and their indices in the list. */
  items: readonly RenderItem[];
  at: readonly number[];
  /** Index of the first and the last moving item in the list; -1 when none moves. */
  first: number;
  last: number;
}

export interface MovingInput {
  items: readonly RenderItem[];
  selection: readonly number[];
  dragMatrix: Affine | null;
  livePath?: { id: number } | null;
}

const NONE: Moving = { ids: new Set(), items: [], at: [], first: -1, last: -1 };

interface Kept {
  items: readonly RenderItem[];
  selection: readonly number[];
  live: number | null;
  ids: ReadonlySet<number>;
  found: Moving | null;
}

let kept: Kept | null = null;

/** The same selection: the same array, or a short one with the same ids (a lone primary id comes as a new array). */
function sameSelection(a: readonly number[], b: readonly number[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length || a.length > 64) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

function matches(k: Kept, live: number | null, selection: readonly number[]): boolean {
  return k.live === live && (live !== null || sameSelection(k.selection, selection));
}

function keptFor(f: MovingInput): Kept | null {
  const live = f.livePath ? f.livePath.id : null;
  if (live === null && !f.dragMatrix) return null;
  const k = kept;
  if (k && matches(k, live, f.selection)) {
    if (k.items !== f.items) {
      k.items = f.items;
      k.found = null;
    }
    return k;
  }
  kept = { items: f.items, selection: f.selection, live, ids: live !== null ? new Set([live]) : new Set(f.selection), found: null };
  return kept;
}

/** The ids that move; the same set for as long as the selection (or the node drag's object) stays. */
export function movingIds(f: Omit<MovingInput, 'items'> & { items?: readonly RenderItem[] }): ReadonlySet<number> {
  const live = f.livePath ? f.livePath.id : null;
  if (live === null && !f.dragMatrix) return NONE.ids;
  const k = kept;
  if (k && matches(k, live, f.selection)) return k.ids;
  return keptFor({ items: f.items ?? [], selection: f.selection, dragMatrix: f.dragMatrix, livePath: f.livePath })!.ids;
}

/** The moving items and where they lie in the list, found once per item list and selection. */
export function movingOf(f: MovingInput): Moving {
  const k = keptFor(f);
  if (!k || k.ids.size === 0) return NONE;
  if (k.found) return k.found;
  const items: RenderItem[] = [];
  const at: number[] = [];
  let first = -1, last = -1;
  for (let i = 0; i < f.items.length; i++) {
    if (!k.ids.has(f.items[i].id)) continue;
    if (first < 0) first = i;
    last = i;
    items.push(f.items[i]);
    at.push(i);
  }
  k.found = { ids: k.ids, items, at, first, last };
  return k.found;
}
