// The Objects panel's layer tree, kept across document changes that leave
// it as it was: an edit of one object's paint or geometry changes nothing
// the panel lists, and reading or digesting the whole tree of a large
// drawing after each such edit was most of the panel's cost.
import type { Editor } from '../../engine/editor';
import { readTree, type TreeLayer, type TreeObject } from './rows';

export interface KeptTree {
  readonly editor: Editor;
  /** The engine's change stamp the tree is known to be right at. */
  readonly stamp: number;
  /** The engine's digest of the tree, taken when it was read. */
  readonly digest: number;
  readonly tree: TreeLayer[];
  /** The tree's objects by id, made when first needed. */
  byId?: Map<number, TreeObject>;
}

function objectsById(kept: KeptTree): Map<number, TreeObject> {
  if (!kept.byId) {
    kept.byId = new Map();
    for (const layer of kept.tree) for (const o of layer.objects) kept.byId.set(o.id, o);
  }
  return kept.byId;
}

/**
 * Whether the objects changed since the kept stamp are all in the tree and
 * still read there as they do now. Objects that come, go or move between
 * layers change the document as a whole, which the engine does not list
 * by object.
 */
function changedObjectsRead(editor: Editor, kept: KeptTree, changed: Float64Array): boolean {
  if (changed.length === 0) return true;
  const byId = objectsById(kept);
  const ids = Array.from(changed);
  if (!ids.every((id) => byId.has(id))) return false;
  const now = editor.objectSummariesOf(ids) as unknown as { id: number; name?: unknown; visible?: unknown; locked?: unknown }[];
  if (!Array.isArray(now) || now.length !== ids.length) return false;
  return now.every((s) => {
    const o = byId.get(s.id);
    return !!o && String(s.name ?? '') === o.name && (s.visible ?? true) === o.visible && (s.locked ?? false) === o.locked;
  });
}

/**
 * The tree as the engine would list it now: `kept` when nothing it lists
 * changed (by the objects changed since it was read, or else by the
 * engine's digest of the whole tree), otherwise read afresh.
 */
export function currentTree(editor: Editor, kept: KeptTree | null): KeptTree {
  const stamp = editor.changeStamp();
  if (kept && kept.editor === editor) {
    if (kept.stamp === stamp) return kept;
    const changed = editor.changedSince(kept.stamp);
    if (changed && changedObjectsRead(editor, kept, changed)) return { ...kept, stamp };
    if (!changed) {
      const digest = editor.layerTreeStamp();
      if (digest === kept.digest) return { ...kept, stamp };
      return { editor, stamp, digest, tree: readTree(editor.layerTree()) };
    }
  }
  return { editor, stamp, digest: editor.layerTreeStamp(), tree: readTree(editor.layerTree()) };
}
