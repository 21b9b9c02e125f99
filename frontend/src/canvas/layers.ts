// The canvas keeps what does not change between frames as bitmaps: the
// artboard, the grid and the items as one picture while nothing moves; and
// while a drag moves some items, the items under them and the items over
// them, so a pointer move paints only the moving items and the overlays. A
// bitmap is made again only when something it shows changed: the items,
// the view, the size, the fill toggle, the grid, an image that loaded.
import type { Affine, RenderItem } from '../engine/records';
import { type Box, itemExtent } from './extent';
import {
  clearedContext, docMatrix, drawBoard, drawItems, drawOffArtboard, drawOverItems, type FrameInput, type FrameTargets, movingIds,
  outsideOf, sizeBackingStore,
} from './frame';

/** What a cached picture depends on besides the range of items it holds. */
export interface SceneStamp {
  /** Changes whenever the item list does. */
  items: number;
  /** Changes whenever an image finishes loading. */
  images: number;
}

type Ctx = CanvasRenderingContext2D;

interface Layer {
  canvas: HTMLCanvasElement;
  key: string;
  /** The key but for the item list: when only the items changed, the picture may be mended in place. */
  rest: string;
  /** The items the picture shows, as they were when painted. */
  shown: readonly RenderItem[];
}

/** Everything a picture shows but its items. */
function restKey(f: FrameInput, stamp: SceneStamp, from: number, to: number, board: boolean,
  outlines: 'all' | 'still' | null): string {
  const { scale, tx, ty } = f.view;
  return [stamp.images, from, to, board, scale, tx, ty, f.width, f.height, f.dpr, f.showFill, f.showGrid,
    f.gridStyle, f.gridFactor, f.unit, f.editor.width, f.editor.height, f.editor.background() ?? '', outlines,
    outlines === 'still' ? f.selection.join(',') : ''].join('|');
}

/** A repaint of a region larger than this share of the picture paints the picture whole. */
const MEND_AREA = 0.5;

/**
 * The region of the picture an edit of the same items touched, in device
 * pixels (whole pixels, with room for anti-aliasing): the old and the new
 * boxes of every item that is not the same object as before. Null when the
 * list changed in any other way or an item's box cannot be told; an empty
 * box when nothing changed.
 */
function touched(shown: readonly RenderItem[], now: readonly RenderItem[], f: FrameInput): Box | null {
  if (shown.length !== now.length) return null;
  let world: Box | null = null;
  for (let i = 0; i < now.length; i++) {
    if (shown[i] === now[i]) continue;
    if (shown[i].id !== now[i].id) return null;
    const a = itemExtent(shown[i]), b = itemExtent(now[i]);
    if (!a || !b) return null;
    world = union(union(world, a), b);
  }
  if (!world) return [0, 0, 0, 0];
  const r = f.dpr, { scale, tx, ty } = f.view;
  const w = Math.round(f.width * r), h = Math.round(f.height * r);
  const x0 = Math.max(0, Math.floor((world[0] * scale + tx) * r) - 2);
  const y0 = Math.max(0, Math.floor((world[1] * scale + ty) * r) - 2);
  const x1 = Math.min(w, Math.ceil((world[2] * scale + tx) * r) + 2);
  const y1 = Math.min(h, Math.ceil((world[3] * scale + ty) * r) + 2);
  if (!(x1 > x0 && y1 > y0)) return [0, 0, 0, 0];
  return (x1 - x0) * (y1 - y0) > MEND_AREA * w * h ? null : [x0, y0, x1, y1];
}

function union(a: Box | null, b: Box): Box {
  return a ? [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])] : b;
}

export class SceneLayers {
  private readonly layers = new Map<string, Layer>();

  /** Forgets every picture (a document switch, or to free the memory). */
  clear(): void {
    this.layers.clear();
  }

  /**
   * The picture of items `from` to `to`, with the artboard under them when
   * `board` is set, made now unless the kept one shows exactly this.
   */
  private picture(slot: string, f: FrameInput, stamp: SceneStamp, from: number, to: number, board: boolean,
    doc: Affine, outlines: 'all' | 'still' | null = null): HTMLCanvasElement | null {
    const rest = restKey(f, stamp, from, to, board, outlines);
    const key = `${stamp.items}|${rest}`;
    let layer = this.layers.get(slot);
    if (layer && layer.key === key) return layer.canvas;
    if (!layer) {
      layer = { canvas: document.createElement('canvas'), key: '', rest: '', shown: [] };
      this.layers.set(slot, layer);
    }
    const items = f.items.slice(from, to);
    const ctx = layer.canvas.getContext('2d');
    if (!ctx) return null;
    // An edit of a few items mends their region of the picture instead of painting all of it.
    const region = layer.rest === rest ? touched(layer.shown, items, f) : null;
    if (region) {
      if (region[2] > region[0]) mend(ctx, f, doc, items, region, board, outlines);
      layer.key = key;
      layer.shown = items;
      return layer.canvas;
    }
    sizeBackingStore(layer.canvas, f.width, f.height, f.dpr);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, layer.canvas.width, layer.canvas.height);
    if (board) drawBoard(ctx, f, doc);
    drawItems(ctx, f, doc, from, to, new Set());
    // The outlines of what lies past the artboard's edges, over every item, do not move either.
    if (outlines) drawOffArtboard(ctx, f, doc, outsideOf(f.editor), movingIds(f), outlines);
    layer.key = key;
    layer.rest = rest;
    layer.shown = items;
    // Every item was painted just now: paths no item uses any more can go.
    if (slot === 'scene') f.paths.sweep();
    return layer.canvas;
  }

  /**
   * One frame from the kept pictures: the whole scene while nothing moves;
   * during a drag the still items under and over the moving ones as two
   * pictures and everything from the first moving item to the last painted
   * afresh. The same pixels as `drawFrame` (the items over a drag are laid
   * on as one picture, which rounds translucent edges alike to within one
   * level).
   */
  draw(canvas: HTMLCanvasElement, f: FrameInput, stamp: SceneStamp): FrameTargets | null {
    const ctx = clearedContext(canvas, f);
    if (!ctx) return null;
    const doc = docMatrix(f);
    const moving = movingIds(f);
    let first = -1, last = -1;
    if (moving.size) {
      f.items.forEach((item, i) => {
        if (!moving.has(item.id)) return;
        if (first < 0) first = i;
        last = i;
      });
    }
    const n = f.items.length;
    if (first < 0) {
      blit(ctx, this.picture('scene', f, stamp, 0, n, true, doc, 'all'));
    } else {
      blit(ctx, this.picture('under', f, stamp, 0, first, true, doc));
      drawItems(ctx, f, doc, first, last + 1, moving);
      blit(ctx, this.picture('over', f, stamp, last + 1, n, false, doc, 'still'));
    }
    return drawOverItems(ctx, f, doc, moving, 'moving');
  }
}

function blit(ctx: Ctx, picture: HTMLCanvasElement | null): void {
  if (!picture) return;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.drawImage(picture, 0, 0);
}

/**
 * Paints a region of a picture again as the whole picture would have it:
 * cleared, the artboard, then every item whose box meets the region, in
 * order, and their outlines past the artboard, all clipped to the region
 * (whole device pixels, so the pixels are those of a whole repaint).
 */
function mend(ctx: Ctx, f: FrameInput, doc: Affine, items: readonly RenderItem[], region: Box,
  board: boolean, outlines: 'all' | 'still' | null): void {
  const [x0, y0, x1, y1] = region;
  const r = f.dpr, { scale, tx, ty } = f.view;
  const world: Box = [(x0 / r - tx) / scale, (y0 / r - ty) / scale, (x1 / r - tx) / scale, (y1 / r - ty) / scale];
  const meets = (b: Box | null) => !b || (b[0] <= world[2] && b[2] >= world[0] && b[1] <= world[3] && b[3] >= world[1]);
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.beginPath();
  ctx.rect(x0, y0, x1 - x0, y1 - y0);
  ctx.clip();
  ctx.clearRect(x0, y0, x1 - x0, y1 - y0);
  if (board) drawBoard(ctx, f, doc);
  const hit = items.filter((item) => meets(itemExtent(item)));
  const part = { ...f, items: hit };
  drawItems(ctx, part, doc, 0, hit.length, new Set());
  if (outlines) drawOffArtboard(ctx, part, doc, outsideOf(f.editor), movingIds(f), outlines);
  ctx.restore();
}
