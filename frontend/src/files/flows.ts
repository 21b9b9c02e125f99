// The File menu's actions: open by path, import, place images, save, export.
import { readBinaryFile, transparentCutout, writeBinaryFile, writeRecovery, writeTextFile } from '../bridge/commands';
import { exportFilter, FILTERS, IMAGE_EXTENSIONS, MODEL_EXTENSIONS, OPEN_FILTERS } from '../bridge/dialogFilters';
import { type DialogFilter, openDialog, saveDialog } from '../bridge/plugins';
import { isImportCancelled } from '../engine/importClient';
import type { ExportPreset } from '../engine/records';
import type { EditorStore } from '../store/editorStore';
import { savedText } from '../store/latestRequest';
import { toPx } from '../store/units';
import { type FileAction, fileActionText, quotedName } from '../shell/FileErrorDialog';
import { fileKind, openIntoNewTab, savePathFor } from '../shell/files';
import { entriesToSave } from '../shell/recovery';
import { exportIds, withExtension } from './exportPath';
import { CUTOUT_KINDS, dataUrl, fileOrigin, naturalSize, sizeRefusal } from './imageData';

export interface FileContext {
  store: EditorStore;
  showError: (doing: string, failure: unknown) => void;
  /** A sentence beside an open that did succeed, under a title. */
  showNote?: (title: string, sentence: string) => void;
}

/** The title above the sentence an import left, e.g. the file was read only in part. */
export function importNoteTitle(path: string): string {
  return `Opened ${quotedName(path)}`;
}

export type OpenHow = 'open' | 'import';

const IMAGE_KINDS = new Set(IMAGE_EXTENSIONS);
const MODEL_KINDS = new Set(MODEL_EXTENSIONS);

async function cutoutFor(path: string, kind: string, wanted: boolean) {
  if (!wanted || !CUTOUT_KINDS.has(kind)) return null;
  try {
    return await transparentCutout(path);
  } catch (failure) {
    console.warn('auto-trace skipped:', failure);
    return null;
  }
}

/** Places an image file into the active document, clipped to its cut-out when there is one. */
export async function placeImage(store: EditorStore, path: string): Promise<number> {
  const kind = fileKind(path);
  const bytes = await readBinaryFile(path);
  const refused = sizeRefusal(bytes);
  if (refused) throw refused;
  const url = dataUrl(bytes, kind);
  const size = await naturalSize(url);
  const origin = { kind: 'image', ...(await fileOrigin(path)) };
  const cut = await cutoutFor(path, kind, store.getState().autoTraceCutouts);
  const editor = store.editor;
  const id = cut
    ? editor.addImageClipped(0, 0, cut.width, cut.height, url, cut.d, origin)
    : editor.addImage(0, 0, size.width, size.height, url, origin);
  store.setShowStart(false);
  store.setSelection([id]);
  store.bump();
  return id;
}

/** Opens a file by its kind; failures show the file error dialog and leave the tabs as they were. */
export async function openByPath(ctx: FileContext, path: string, how: OpenHow = 'open'): Promise<void> {
  const kind = fileKind(path);
  try {
    if (IMAGE_KINDS.has(kind)) await placeImage(ctx.store, path);
    else if (MODEL_KINDS.has(kind)) ctx.store.openModelPanel(path);
    else {
      const note = await openIntoNewTab(ctx.store, path);
      if (note) ctx.showNote?.(importNoteTitle(path), note);
    }
  } catch (failure) {
    // The user's Cancel of an import: nothing to report.
    if (isImportCancelled(failure)) return;
    const action: FileAction = how === 'open' ? { kind: 'open', path } : { kind: 'import', path, filter: '' };
    ctx.showError(fileActionText(action), failure);
  }
}

/** Open… (every kind) or one Import entry (its one filter). */
export async function chooseAndOpen(ctx: FileContext, filter?: DialogFilter): Promise<void> {
  const how: OpenHow = filter ? 'import' : 'open';
  let path: string | null;
  try {
    path = await openDialog({ multiple: false, filters: filter ? [filter] : OPEN_FILTERS });
  } catch (failure) {
    const action: FileAction = filter ? { kind: 'import', filter: filter.name } : { kind: 'open' };
    ctx.showError(fileActionText(action), failure);
    return;
  }
  if (path) await openByPath(ctx, path, how);
}

export const IMPORT_ENTRIES: { label: string; filter: DialogFilter }[] = [
  { label: 'SVG…', filter: FILTERS.svg },
  { label: 'DXF…', filter: FILTERS.dxf },
  { label: 'PDF…', filter: FILTERS.pdf },
  { label: 'EPS…', filter: FILTERS.eps },
  { label: 'Adobe Illustrator…', filter: FILTERS.ai },
  { label: 'Image…', filter: FILTERS.images },
  { label: '3D Model…', filter: FILTERS.models },
];

/** Rewrites the recovery snapshot with the dirty tabs that still need it; a failure is of no concern here. */
export async function refreshSnapshot(store: EditorStore): Promise<void> {
  try {
    await writeRecovery(entriesToSave(store.getState().projects));
  } catch {
    // The next autosave tick writes it again.
  }
}

/**
 * Saves tab i (Save As asks for a new path even when it has one); false when
 * the dialog was cancelled or the write failed.
 */
export async function saveTab(ctx: FileContext, i: number, as = false): Promise<boolean> {
  const project = ctx.store.getState().projects[i];
  if (!project) return false;
  let path: string | null = null;
  try {
    path = await savePathFor(project, as);
    if (!path) return false;
    await writeTextFile(path, savedText(project.editor));
  } catch (failure) {
    ctx.showError(fileActionText({ kind: 'save', path: path ?? undefined }), failure);
    return false;
  }
  const at = ctx.store.getState().projects.indexOf(project);
  if (at >= 0) ctx.store.markProjectSaved(at, path);
  await refreshSnapshot(ctx.store);
  return true;
}

export function saveActive(ctx: FileContext, as = false): Promise<boolean> {
  return saveTab(ctx, ctx.store.getState().activeProject, as);
}

export const VECTOR_FORMATS = ['svg', 'pdf', 'dxf', 'eps', 'stl'] as const;
export type VectorFormat = (typeof VECTOR_FORMATS)[number];

/** STL walls: a quarter inch, or 6 mm, by the document's unit. */
export function stlDepthPx(unit: 'in' | 'mm'): number {
  return unit === 'in' ? toPx(0.25, 'in') : toPx(6, 'mm');
}

export async function askExportPath(ext: string, filter: DialogFilter): Promise<string | null> {
  const path = await saveDialog({ defaultPath: `untitled.${ext}`, filters: [filter] });
  return path ? withExtension(path, filter.extensions) : null;
}

/** Writes the whole document or the selection in one of the engine's vector formats; the path written, or null. */
export async function exportVector(ctx: FileContext, format: VectorFormat, selectionOnly: boolean): Promise<string | null> {
  const { store } = ctx;
  const ids = exportIds(selectionOnly, store.getState().selectedIds);
  try {
    const path = await askExportPath(format, exportFilter(format));
    if (!path) return null;
    const editor = store.editor;
    if (format === 'svg') await writeTextFile(path, editor.toSvg(ids));
    else if (format === 'dxf') await writeTextFile(path, editor.toDxf(ids));
    else if (format === 'eps') await writeTextFile(path, editor.toEps(ids));
    else if (format === 'pdf') await writeBinaryFile(path, editor.toPdf(ids));
    else await writeBinaryFile(path, editor.toStl(ids, stlDepthPx(store.unit)));
    return path;
  } catch (failure) {
    ctx.showError(fileActionText({ kind: 'export', format }), failure);
    return null;
  }
}

/** Writes a preset's file; the path written, or null when cancelled or failed. */
export async function exportForPreset(ctx: FileContext, preset: ExportPreset, selectionOnly: boolean): Promise<string | null> {
  const ids = exportIds(selectionOnly, ctx.store.getState().selectedIds);
  try {
    const path = await askExportPath(preset.ext, { name: preset.label, extensions: [preset.ext] });
    if (!path) return null;
    await writeTextFile(path, ctx.store.editor.toPreset(ids, preset.id));
    return path;
  } catch (failure) {
    ctx.showError(fileActionText({ kind: 'exportFor', preset: preset.label }), failure);
    return null;
  }
}
