// One click on a tile: the element's artwork added to the middle of the
// artboard as one undo step, grouped when it has several objects.
import { libraryArtwork } from './artwork';
import type { EditorStore } from '../store/editorStore';
import type { LibraryItem } from './catalog';

export const NOTHING_TO_INSERT = 'The element had nothing to insert.';

export const insertFailure = (error: string) => `Couldn’t insert that. ${error}`;

/**
 * Inserts the element and selects it; answers the sentence the import left when it could read only part of
 * the artwork. Throws the failure's sentence and leaves the document as it was.
 */
export async function insertElement(store: EditorStore, item: LibraryItem): Promise<string | undefined> {
  const { svg, hash } = await libraryArtwork(item.id);
  const editor = store.editor;
  const before = new Set(editor.objectSummaries().map((o) => o.id));
  // The bracket undoes whatever the import touched when nothing comes of it
  // (an SVG of only a background rectangle would change the artboard).
  editor.beginPreview();
  let kept = false;
  try {
    editor.importSvgFragment(svg, { kind: 'library', title: item.title, id: item.id, hash });
    const note = editor.importNote();
    const added = editor.objectSummaries().map((o) => o.id).filter((id) => !before.has(id));
    if (added.length === 0) throw new Error(NOTHING_TO_INSERT);
    const box = [Infinity, Infinity, -Infinity, -Infinity];
    for (const id of added) {
      const b = editor.objectBounds(id);
      if (!b || b.length < 4) continue;
      box[0] = Math.min(box[0], b[0]);
      box[1] = Math.min(box[1], b[1]);
      box[2] = Math.max(box[2], b[2]);
      box[3] = Math.max(box[3], b[3]);
    }
    if (box.every(Number.isFinite)) {
      const dx = editor.width / 2 - (box[0] + box[2]) / 2, dy = editor.height / 2 - (box[1] + box[3]) / 2;
      for (const id of added) editor.translateObject(id, dx, dy);
    }
    let selection = added;
    if (added.length >= 2) {
      const group = editor.groupObjects(added);
      if (group !== undefined) selection = Array.from(editor.layerObjectIds(group));
    }
    editor.endPreview(true);
    kept = true;
    store.bump();
    store.setSelection(selection);
    return note;
  } finally {
    if (!kept) editor.endPreview(false);
  }
}
