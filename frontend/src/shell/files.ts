// Opening files by their kind (the extension, in lower case).
import { readBinaryFile, readTextFile, writeTextFile } from '../bridge/commands';
import { saveDialog } from '../bridge/plugins';
import type { EditorStore } from '../store/editorStore';

const BYTE_KINDS = new Set(['pdf', 'eps', 'ai']);
export const DOCUMENT_KINDS = new Set(['kv', 'svg', 'dxf', 'pdf', 'eps', 'ai']);

export function fileKind(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : '';
}

export async function readForKind(path: string, kind: string): Promise<string | Uint8Array> {
  return BYTE_KINDS.has(kind) ? readBinaryFile(path) : readTextFile(path);
}

/** Opens a project or vector file into a new tab; failures are passed on unchanged. */
export async function openIntoNewTab(store: EditorStore, path: string): Promise<void> {
  // An extension we have no reader for is tried as a project file.
  const ext = fileKind(path);
  const kind = DOCUMENT_KINDS.has(ext) ? ext : 'kv';
  const content = await readForKind(path, kind);
  store.openProject(path, content, kind);
}

/** Saves tab i to its path, asking for one when it has none; false when the dialog was cancelled. */
export async function saveProjectAt(store: EditorStore, i: number): Promise<boolean> {
  const project = store.getState().projects[i];
  const path = project.docPath ?? (await saveDialog({
    defaultPath: `${project.name}.kv`,
    filters: [{ name: 'Korvantile', extensions: ['kv'] }],
  }));
  if (!path) return false;
  await writeTextFile(path, project.editor.toJson());
  store.markProjectSaved(i, path);
  return true;
}
