// The favicon set's images: one large render of the scope, squared into icons.
import { type Bounds, renderForIcons, squareIcon, squareRegion } from '../../render/raster';
import type { Editor } from '../../engine/editor';
import type { FaviconIcon } from '../../bridge/commands';
import { type FaviconLook, ICON_SIZES, iconBackground } from './faviconPlan';

export interface IconSet {
  icons: { size: number; blob: Blob }[];
  bounds: Bounds;
}

/** The scope rendered once and squared into each size with the look's padding and backgrounds. */
export async function makeIcons(editor: Editor, ids: readonly number[], look: FaviconLook,
  sizes: readonly number[]): Promise<IconSet> {
  const { bitmap, bounds } = await renderForIcons(editor, ids);
  const artboard = editor.background();
  const icons = await Promise.all(sizes.map(async (size) => ({
    size,
    blob: await squareIcon(bitmap, size, { padding: look.padding / 100, background: iconBackground(size, look, artboard) }),
  })));
  return { icons, bounds };
}

/** Everything `write_favicon_set` takes but the folder and the name. */
export async function faviconFiles(editor: Editor, ids: readonly number[], look: FaviconLook):
  Promise<{ icons: FaviconIcon[]; svg: string }> {
  const set = await makeIcons(editor, ids, look, ICON_SIZES);
  const icons = await Promise.all(set.icons.map(async ({ size, blob }) =>
    ({ size, bytes: new Uint8Array(await blob.arrayBuffer()) })));
  const region = squareRegion(set.bounds, look.padding / 100);
  return { icons, svg: editor.toSvgRegion(ids, region.x, region.y, region.size) };
}
