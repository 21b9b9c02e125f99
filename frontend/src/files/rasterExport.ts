// File → Export → PNG…, JPEG…, WebP…: the artboard or the selection at scale 2.
import { writeBinaryFile } from '../bridge/commands';
import { exportFilter } from '../bridge/dialogFilters';
import { type RasterMime, renderToBlob } from '../render/raster';
import { fileActionText } from '../shell/FileErrorDialog';
import { exportIds } from './exportPath';
import { askExportPath, type FileContext } from './flows';

export type RasterFormat = 'png' | 'jpeg' | 'webp';

const FORMATS: Record<RasterFormat, { mime: RasterMime; ext: string }> = {
  png: { mime: 'image/png', ext: 'png' },
  jpeg: { mime: 'image/jpeg', ext: 'jpg' },
  webp: { mime: 'image/webp', ext: 'webp' },
};

export const RASTER_ENTRIES: [string, RasterFormat][] = [['PNG…', 'png'], ['JPEG…', 'jpeg'], ['WebP…', 'webp']];

/**
 * Writes the image; the path written, or null when cancelled or failed. PNG
 * and WebP get no background of their own, so a whole-artboard image shows
 * the document's and a selection is clear around the artwork; JPEG has no
 * alpha and gets the document's colour or white.
 */
export async function exportRaster(ctx: FileContext, format: RasterFormat, selectionOnly: boolean): Promise<string | null> {
  const { store } = ctx;
  const ids = exportIds(selectionOnly, store.getState().selectedIds);
  const { mime, ext } = FORMATS[format];
  try {
    const path = await askExportPath(ext, exportFilter(ext));
    if (!path) return null;
    const editor = store.editor;
    const background = format === 'jpeg' ? editor.background() ?? '#ffffff' : undefined;
    const blob = await renderToBlob(editor, ids, { scale: 2, mime, background });
    await writeBinaryFile(path, new Uint8Array(await blob.arrayBuffer()));
    return path;
  } catch (failure) {
    ctx.showError(fileActionText({ kind: 'export', format }), failure);
    return null;
  }
}
