// Placing a finished trace into the document, with or without its bitmap.
import { svgClip } from '../../bridge/commands';
import type { Editor } from '../../engine/editor';
import type { EditorStore } from '../../store/editorStore';
import { fileOrigin } from '../../files/imageData';
import { imageDataUrl, readSourceImage, type SourceImage } from './imageSource';

const idsOf = (editor: Editor) => editor.objectSummaries().map((s) => s.id);

/** The objects that are there now and were not before. */
export function addedSince(editor: Editor, before: ReadonlySet<number>): number[] {
  return idsOf(editor).filter((id) => !before.has(id));
}

/** The objects an insert added, and the sentence its import left when it could read only part of the artwork. */
export interface Inserted {
  ids: number[];
  note?: string;
}

export interface TraceInsert {
  path: string;
  svg: string;
  outline: boolean;
  embed: boolean;
  source: SourceImage | null;
}

/**
 * Inserts the trace and answers the new objects' ids, with the import's note when it read only part of
 * the trace. With the bitmap in
 * Outline mode, one image clipped to the traced outline; otherwise the image
 * locked under black outlines, all grouped. Failures throw their sentence and
 * leave the document as the engine left it.
 */
export async function insertTrace(store: EditorStore, t: TraceInsert): Promise<Inserted> {
  const editor = store.editor;
  const before = new Set(idsOf(editor));
  const origin = await fileOrigin(t.path);
  const bitmapOrigin = { kind: 'image', ...origin };
  const tracedOrigin = { kind: 'traced', ...origin };
  let note: string | undefined;
  if (t.embed && t.outline) {
    const clip = await svgClip(t.svg);
    const url = t.source?.url ?? await imageDataUrl(t.path);
    editor.addImageClipped(0, 0, clip.width, clip.height, url, clip.d, bitmapOrigin);
  } else if (t.embed) {
    const source = t.source ?? await readSourceImage(t.path);
    const image = editor.addImage(0, 0, source.width, source.height, source.url, bitmapOrigin);
    editor.importSvgFragment(t.svg, tracedOrigin);
    note = editor.importNote();
    const added = addedSince(editor, before);
    for (const id of added) {
      if (id === image) continue;
      editor.clearFill(id);
      editor.setStroke(id, '#000000', 1);
    }
    editor.setObjectLocked(image, true);
    if (added.length >= 2) editor.groupObjects(added);
  } else {
    editor.importSvgFragment(t.svg, tracedOrigin);
    note = editor.importNote();
  }
  return { ids: addedSince(editor, before), note };
}
