// Bitmaps of image objects by key: the data URL is asked of the engine once
// per key for the life of the page; each canvas keeps its own loaded bitmaps.
import type { Editor } from '../engine/editor';

const hrefs = new Map<string, string>();

/**
 * Whether an image object's address may be handed to the page to draw: its
 * own data (a data: image or a blob: of this page), never an address the
 * page would fetch. An imported file may name any address at all (another
 * machine, a local file, the application's own call routes); such an image
 * keeps its address in the document but is not drawn.
 */
export function isDrawableHref(href: string): boolean {
  const head = href.slice(0, 16).trimStart().toLowerCase();
  return head.startsWith('data:image/') || head.startsWith('blob:');
}

export function imageHref(editor: Editor, key: string): string | undefined {
  let href = hrefs.get(key);
  if (href === undefined) {
    href = editor.imageHref(key);
    if (href !== undefined) hrefs.set(key, href);
  }
  return href;
}

/** The object's address when the page may draw it (see `isDrawableHref`). */
export function drawableImageHref(editor: Editor, key: string): string | undefined {
  const href = imageHref(editor, key);
  return href !== undefined && isDrawableHref(href) ? href : undefined;
}

export class ImageCache {
  private images = new Map<string, HTMLImageElement>();
  /** Bumped whenever a bitmap finishes loading (a kept picture showing it without it is stale). */
  version = 0;

  constructor(private readonly loaded: () => void) {}

  /** The bitmap once it is complete with a non-zero natural width; starts loading on first use. */
  get(editor: Editor, key: string): HTMLImageElement | undefined {
    let img = this.images.get(key);
    if (!img) {
      const href = drawableImageHref(editor, key);
      if (!href) return undefined;
      img = new Image();
      img.onload = () => {
        this.version += 1;
        this.loaded();
      };
      img.src = href;
      this.images.set(key, img);
    }
    return img.complete && img.naturalWidth > 0 ? img : undefined;
  }
}
