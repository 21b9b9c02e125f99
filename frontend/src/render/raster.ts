// Raster images of a document, painted by the page from the engine's render
// items (the same painters as the canvas) and encoded by the webview: the
// PNG, JPEG and WebP exports, icons, and the process record's pictures.
import { encodeWebp } from '../bridge/commands';
import type { Affine, RenderItem } from '../engine/records';
import type { Editor } from '../engine/editor';
import { hrefSizeRefusal, imageHref, isDrawableHref } from '../canvas/images';
import { PathCache, paintItem, paintItemSolid } from '../canvas/paint';

export type RasterMime = 'image/png' | 'image/jpeg' | 'image/webp';

export interface RenderOptions {
  /** Device pixels per document pixel (2 = 192 per inch). */
  scale?: number;
  /** "content" frames what is drawn, and only applies when ids are given. */
  frame?: 'artboard' | 'content';
  /** Document pixels around the content frame; negative counts as 0. */
  margin?: number;
  /** Painted over the whole image first; null paints none. Absent: see `backgroundFor`. */
  background?: string | null;
  paint?: 'drawn' | 'solid';
  mime?: RasterMime;
  quality?: number;
}

/** x0, y0, x1, y1 in document pixels. */
export type Bounds = [number, number, number, number];

export interface RenderResult {
  blob: Blob;
  worldWidth: number;
  worldHeight: number;
  bounds: Bounds;
  contentBounds: Bounds;
}

export const NOTHING_TO_RENDER = 'Nothing to render.';
export const NO_BOUNDS = 'Selection has no bounds.';
export const NO_CONTEXT = 'Could not create a 2D canvas context.';
export const ENCODING_FAILED = 'Image encoding failed.';
export const READ_FAILED = 'Could not read the image.';
export const ICON_SIDE = 1024;

// A data address can be megabytes long; the sentence keeps its start.
const ADDRESS_SHOWN = 64;

export function imageLoadFailure(address: string): string {
  const shown = address.startsWith('data:') && address.length > ADDRESS_SHOWN
    ? `${address.slice(0, ADDRESS_SHOWN)}\u2026` : address;
  return `Failed to load image: ${shown}`;
}

type Ids = readonly number[] | null | undefined;

const hasIds = (ids: Ids): ids is readonly number[] => !!ids && ids.length > 0;

const EMPTY: Bounds = [Infinity, Infinity, -Infinity, -Infinity];

function grow(b: Bounds, x: number, y: number): void {
  if (!Number.isFinite(x) || !Number.isFinite(y)) return;
  if (x < b[0]) b[0] = x;
  if (y < b[1]) b[1] = y;
  if (x > b[2]) b[2] = x;
  if (y > b[3]) b[3] = y;
}

const NUMBER = /[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g;

/** Every pair of numbers in path data, taken as x and y through the matrix. */
function growByPathPoints(b: Bounds, d: string, m: Readonly<Affine>): void {
  const n = d.match(NUMBER)?.map(Number) ?? [];
  for (let i = 0; i + 1 < n.length; i += 2) {
    const x = n[i], y = n[i + 1];
    grow(b, m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]);
  }
}

/**
 * The bounds of what is drawn: the engine's bounds of each object and the
 * points of its shadow, grown on every side by the widest stroke (the full
 * width, which covers mitred corners that half would cut).
 */
export function contentBounds(editor: Editor, items: readonly RenderItem[]): Bounds {
  const b: Bounds = [...EMPTY];
  let widest = 0;
  for (const item of items) {
    const ob = editor.objectBounds(item.id);
    if (ob && ob.length >= 4) {
      grow(b, ob[0], ob[1]);
      grow(b, ob[2], ob[3]);
    }
    for (const piece of item.shadow ?? []) growByPathPoints(b, piece.d, item.transform);
    const w = item.stroke?.width ?? 0;
    if (Number.isFinite(w) && w > widest) widest = w;
  }
  return [b[0] - widest, b[1] - widest, b[2] + widest, b[3] + widest];
}

/** The option's colour; else the document's for a whole-artboard image, and none with ids. */
export function backgroundFor(editor: Editor, ids: Ids, option: string | null | undefined): string | null {
  if (option !== undefined) return option;
  return hasIds(ids) ? null : editor.background() ?? null;
}

function newCanvas(width: number, height: number): { canvas: HTMLCanvasElement; ctx: CanvasRenderingContext2D } {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error(NO_CONTEXT);
  return { canvas, ctx };
}

function loadImage(address: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error(imageLoadFailure(address)));
    img.src = address;
  });
}

async function loadImages(editor: Editor, items: readonly RenderItem[]): Promise<Map<string, HTMLImageElement>> {
  const keys = [...new Set(items.flatMap((i) => (i.image ? [i.image.key] : [])))];
  const loaded = new Map<string, HTMLImageElement>();
  await Promise.all(keys.map(async (key) => {
    const href = imageHref(editor, key);
    if (!href) throw new Error(imageLoadFailure(key));
    if (!isDrawableHref(href)) throw new Error(imageLoadFailure(href));
    const refused = hrefSizeRefusal(href);
    if (refused) throw new Error(refused);
    loaded.set(key, await loadImage(href));
  }));
  return loaded;
}

function toBlob(canvas: HTMLCanvasElement, mime: string, quality?: number): Promise<Blob | null> {
  return new Promise((resolve) => {
    try {
      canvas.toBlob(resolve, mime, quality);
    } catch {
      resolve(null);
    }
  });
}

/**
 * The canvas encoded. A webview that answers PNG when asked for WebP (as
 * WebKitGTK does) gets the WebP made natively from that PNG, so the file is
 * what its name says.
 */
export async function encodeCanvas(canvas: HTMLCanvasElement, mime: RasterMime, quality?: number): Promise<Blob> {
  const blob = await toBlob(canvas, mime, quality);
  if (!blob) throw new Error(ENCODING_FAILED);
  if (blob.type === mime || mime !== 'image/webp') return blob;
  if (blob.type !== 'image/png') throw new Error(ENCODING_FAILED);
  const png = new Uint8Array(await blob.arrayBuffer());
  const webp = await encodeWebp(png, quality);
  if (webp.length === 0) throw new Error(ENCODING_FAILED);
  return new Blob([webp as Uint8Array<ArrayBuffer>], { type: 'image/webp' });
}

interface Painted {
  canvas: HTMLCanvasElement;
  worldWidth: number;
  worldHeight: number;
  bounds: Bounds;
  contentBounds: Bounds;
}

// Paths of the last render, kept for the next: the record's pictures follow
// edits, which leave most paths as they were.
const pathCache = new PathCache();

async function paintFrame(editor: Editor, ids: Ids, options: RenderOptions): Promise<Painted> {
  const all = editor.renderItems();
  const wanted = hasIds(ids) ? new Set(ids) : null;
  const items = wanted ? all.filter((i) => wanted.has(i.id)) : all;
  if (items.length === 0) throw new Error(NOTHING_TO_RENDER);
  const content = contentBounds(editor, items);
  let bounds: Bounds;
  if (!wanted || options.frame === 'artboard') {
    bounds = [0, 0, editor.width, editor.height];
  } else {
    if (!content.every(Number.isFinite)) throw new Error(NO_BOUNDS);
    const margin = Math.max(0, options.margin ?? 0) || 0;
    bounds = [content[0] - margin, content[1] - margin, content[2] + margin, content[3] + margin];
  }
  const worldWidth = Math.max(1, bounds[2] - bounds[0]);
  const worldHeight = Math.max(1, bounds[3] - bounds[1]);
  const scale = options.scale ?? 2;
  const { canvas, ctx } = newCanvas(Math.max(1, Math.round(worldWidth * scale)),
    Math.max(1, Math.round(worldHeight * scale)));
  const background = backgroundFor(editor, ids, options.background);
  if (background) {
    ctx.fillStyle = background;
    ctx.fillRect(0, 0, canvas.width, canvas.height);
  }
  const view: Affine = [scale, 0, 0, scale, -bounds[0] * scale, -bounds[1] * scale];
  const cache = pathCache;
  if (options.paint === 'solid') {
    for (const item of items) paintItemSolid(ctx, item, view, cache);
  } else {
    const images = await loadImages(editor, items);
    for (const item of items) paintItem(ctx, item, view, { showFill: true, image: (k) => images.get(k) }, cache);
  }
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  cache.sweep();
  return { canvas, worldWidth, worldHeight, bounds, contentBounds: content };
}

/** The artboard (no ids) or the listed objects as an encoded image; throws the failure's sentence. */
export async function render(editor: Editor, ids: Ids, options: RenderOptions = {}): Promise<RenderResult> {
  const { canvas, ...frame } = await paintFrame(editor, ids, options);
  const blob = await encodeCanvas(canvas, options.mime ?? 'image/png', options.quality);
  return { blob, ...frame };
}

export async function renderToBlob(editor: Editor, ids: Ids, options: RenderOptions = {}): Promise<Blob> {
  return (await render(editor, ids, options)).blob;
}

/**
 * The selection (or the artboard) with its longer side at 1,024 pixels,
 * unencoded and with no background: each icon gets its own when squared.
 */
export async function renderForIcons(editor: Editor, ids: Ids): Promise<{ bitmap: HTMLCanvasElement; bounds: Bounds }> {
  let side = Math.max(editor.width, editor.height);
  if (hasIds(ids)) {
    const wanted = new Set(ids);
    const b = contentBounds(editor, editor.renderItems().filter((i) => wanted.has(i.id)));
    if (b.every(Number.isFinite)) side = Math.max(b[2] - b[0], b[3] - b[1]);
  }
  const { canvas, bounds } = await paintFrame(editor, ids, { scale: ICON_SIDE / Math.max(1, side), background: null });
  return { bitmap: canvas, bounds };
}

const clampPadding = (padding: number) => Math.min(0.4, Math.max(0, padding || 0));

/** A square PNG of the bitmap, its longer side spanning size × (1 − 2 × padding), centred. */
export async function squareIcon(bitmap: HTMLCanvasElement | HTMLImageElement | ImageBitmap, size: number,
  options: { padding?: number; background?: string | null } = {}): Promise<Blob> {
  const side = Math.max(1, Math.round(size));
  const { canvas, ctx } = newCanvas(side, side);
  if (options.background) {
    ctx.fillStyle = options.background;
    ctx.fillRect(0, 0, side, side);
  }
  const w = Math.max(1, bitmap.width), h = Math.max(1, bitmap.height);
  const k = (side * (1 - 2 * clampPadding(options.padding ?? 0))) / Math.max(w, h);
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(bitmap, (side - w * k) / 2, (side - h * k) / 2, w * k, h * k);
  return encodeCanvas(canvas, 'image/png');
}

/** The square centred on the bounds whose side is their larger extent divided by (1 − 2 × padding). */
export function squareRegion(bounds: Readonly<Bounds>, padding: number): { x: number; y: number; size: number } {
  const p = clampPadding(padding);
  const extent = Math.max(bounds[2] - bounds[0], bounds[3] - bounds[1], 0.000001);
  const size = extent / (1 - 2 * p);
  const cx = (bounds[0] + bounds[2]) / 2, cy = (bounds[1] + bounds[3]) / 2;
  return { x: cx - size / 2, y: cy - size / 2, size };
}

export function blobToDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === 'string' ? resolve(reader.result) : reject(new Error(READ_FAILED)));
    reader.onerror = () => reject(new Error(READ_FAILED));
    reader.readAsDataURL(blob);
  });
}

/** The whole artboard as a JPEG data URL whose longer side is `longest` pixels. */
export async function thumbnail(editor: Editor, longest: number, quality: number): Promise<string> {
  const scale = longest / Math.max(1, editor.width, editor.height);
  const background = editor.background() ?? '#ffffff';
  let blob: Blob;
  if (editor.renderItems().length === 0) {
    const { canvas, ctx } = newCanvas(Math.max(1, Math.round(editor.width * scale)),
      Math.max(1, Math.round(editor.height * scale)));
    ctx.fillStyle = background;
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    blob = await encodeCanvas(canvas, 'image/jpeg', quality);
  } else {
    blob = await renderToBlob(editor, null, { frame: 'artboard', scale, background, mime: 'image/jpeg', quality });
  }
  return blobToDataUrl(blob);
}
