// Opening the in-place text editor: the text tool's press, a double-click on
// a text and the "Edit text" command all come through here to the one
// editor the canvas mounts.
import type { Point } from '../engine/records';
import type { EditorStore } from '../store/editorStore';
import { defaultFamily, loadFamilies } from './fonts';

export interface EditRequest {
  /** The text to edit, or null for a new one placed at `origin`. */
  id: number | null;
  origin: Point;
}

let opener: ((r: EditRequest) => void) | null = null;

export function registerTextEditor(open: ((r: EditRequest) => void) | null): void {
  opener = open;
}

export function openTextEditor(request: EditRequest): void {
  opener?.(request);
}

/** The text tool's press: a new text at the point in the default family; with no family known, nothing. */
export async function startNewText(store: Pick<EditorStore, 'setTool'>, origin: Point): Promise<void> {
  const family = defaultFamily(await loadFamilies());
  if (family === null) return;
  store.setTool('select');
  openTextEditor({ id: null, origin });
}

export function isTextObject(store: Pick<EditorStore, 'editor'>, id: number): boolean {
  return store.editor.textMeta(id) !== undefined;
}
