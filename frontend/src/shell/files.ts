// Opening files by their kind (the extension, in lower case).
import { readBinaryFile, readTextFile, writeTextFile } from '../bridge/commands';
import { saveDialog } from '../bridge/plugins';
import { FILTERS } from '../bridge/dialogFilters';
import type { EditorStore } from '../store/editorStore';
import { savedText } from '../store/latestRequest';
import type { Project } from '../store/state';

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

/**
 * Opens a project or vector file into a new tab; failures are passed on
 * unchanged. Answers the sentence of an import cut short, if it was.
 */
export async function openIntoNewTab(store: EditorStore, path: string): Promise<string | undefined> {
  // An extension we have no reader for is tried as a project file.
  const ext = fileKind(path);
  const kind = DOCUMENT_KINDS.has(ext) ? ext : 'kv';
  const content = await readForKind(path, kind);
  return store.openProject(path, content, kind);
}

/** Where a save goes: the tab's own path, else (or for Save As) the dialog's answer; null when cancelled. */
export async function savePathFor(project: Project, ask = false): Promise<string | null> {
  if (project.docPath && !ask) return project.docPath;
  return saveDialog({
    defaultPath: project.docPath ?? `${project.name}.kv`,
    filters: [FILTERS.korvantile],
  });
}

/** Saves tab i to its path, asking for one when it has none; false when the dialog was cancelled. */
export async function saveProjectAt(store: EditorStore, i: number): Promise<boolean> {
  const project = store.getState().projects[i];
  const path = await savePathFor(project);
  if (!path) return false;
  await writeTextFile(path, savedText(project.editor));
  store.markProjectSaved(i, path);
  return true;
}
