// Bitmaps of image objects by key: the data URL is asked of the engine once
// per key for the life of the page; each canvas keeps its own loaded bitmaps.
import type { Editor } from '../engine/editor';
import { sizeRefusal } from '../files/imageData';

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

// Enough of a file for its header, a JPEG's frame header after its metadata included.
const HEADER_BYTES = 1 << 16;

/**
 * The refusal of a data: image whose header states a size past the image
 * bounds (see `sizeRefusal`), read before the page decodes it; null for
 * any other address or an image within them.
 */
export function hrefSizeRefusal(href: string): string | null {
  const comma = href.indexOf(',');
  if (!href.trimStart().toLowerCase().startsWith('data:') || comma < 0) return null;
  if (!/;base64$/i.test(href.slice(0, comma))) return null;
  const head = href.slice(comma + 1, comma + 1 + (HEADER_BYTES / 3) * 4).replace(/[^A-Za-z0-9+/]/g, '');
  let binary: string;
  try {
    binary = atob(head.slice(0, head.length - (head.length % 4)));
  } catch {
    return null;
  }
  return sizeRefusal(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
}

const refusals = new Map<string, boolean>();

/** The object's address when the page may draw it (see `isDrawableHref`, `hrefSizeRefusal`). */
export function drawableImageHref(editor: Editor, key: string): string | undefined {
  const href = imageHref(editor, key);
  if (href === undefined || !isDrawableHref(href)) return undefined;
  let refused = refusals.get(key);
  if (refused === undefined) refusals.set(key, (refused = hrefSizeRefusal(href) !== null));
  return refused ? undefined : href;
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
