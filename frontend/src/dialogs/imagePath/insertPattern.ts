// Placing generated line art into the document: over the selection it was
// drawn from, or at the origin for a file.
import type { EditorStore } from '../../store/editorStore';
import { fileOrigin } from '../../files/imageData';
import { addedSince, type Inserted } from '../vectorize/insertTrace';
import { selectionOrigin } from './imagePathPlan';
import type { SelectionPicture } from './selectionSource';

export type PatternSource = { kind: 'file'; path: string; url: string | null } | ({ kind: 'selection' } & SelectionPicture);

/**
 * Imports the pattern and answers the new objects' ids, with the import's note when it read only part of the
 * pattern; throws the engine's sentence.
 */
export async function insertPattern(store: EditorStore, svg: string, source: PatternSource, removeSource: boolean): Promise<Inserted> {
  const editor = store.editor;
  const before = new Set(editor.objectSummaries().map((o) => o.id));
  const origin = source.kind === 'file'
    ? { kind: 'traced', ...(await fileOrigin(source.path)) }
    : { kind: 'traced', source: selectionOrigin(source.names) };
  editor.importSvgFragment(svg, origin);
  const note = editor.importNote();
  const added = addedSince(editor, before);
  if (source.kind === 'selection') {
    for (const id of added) editor.translateObject(id, source.frame[0], source.frame[1]);
  }
  if (added.length >= 2) editor.groupObjects(added);
  if (source.kind === 'selection' && removeSource) {
    for (const id of source.ids) editor.removeObject(id);
  }
  return { ids: added, note };
}
