// The canvas keeps what does not change between frames as bitmaps: the
// artboard, the grid and the items as one picture while nothing moves; and
// while a drag moves some items, the items under them and the items over
// them, so a pointer move paints only the moving items and the overlays. A
// bitmap is made again only when something it shows changed: the items,
// the view, the size, the fill toggle, the grid, an image that loaded.
import type { Affine, RenderItem } from '../engine/records';
import { type Box, itemExtent } from './extent';
import {
  clearedContext, docMatrix, drawBoard, drawItems, drawOffArtboard, drawOverItems, type FrameInput, type FrameTargets,
  isTranslation, movingIds, outsideOf, sizeBackingStore,
} from './frame';
import type { ViewTransform } from './view';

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
  /** What the picture shows but the items and the view, and the view it was painted for. */
  scene: string;
  items: number;
  view: ViewTransform;
  /** The key but for the item list: when only the items changed, the picture may be mended in place. */
  rest: string;
  /** The items the picture shows, as they were when painted. */
  shown: readonly RenderItem[];
}

/** Everything a picture shows but its items and the view. */
function sceneKey(f: FrameInput, stamp: SceneStamp, from: number, to: number, board: boolean,
  outlines: 'all' | 'still' | null): string {
  return [stamp.images, from, to, board, f.width, f.height, f.dpr, f.showFill, f.showGrid,
    f.gridStyle, f.gridFactor, f.unit, f.editor.width, f.editor.height, f.editor.background() ?? '', outlines,
    outlines === 'still' ? f.selection.join(',') : ''].join('|');
}

/** Everything a picture shows but its items. */
function restKey(f: FrameInput, stamp: SceneStamp, from: number, to: number, board: boolean,
  outlines: 'all' | 'still' | null): string {
  const { scale, tx, ty } = f.view;
  return `${scale}|${tx}|${ty}|${sceneKey(f, stamp, from, to, board, outlines)}`;
}

/**
 * A scene of this many items takes longer to paint than a frame lasts:
 * while its view moves (a pan, a zoom) the frames show the last picture
 * moved and scaled with the view, and the picture is painted again once
 * the view has rested for `VIEW_REST_MS`.
 */
export const LARGE_SCENE = 5000;
export const VIEW_REST_MS = 150;

/** A drag moving this many items by a translation moves one picture of them. */
export const LARGE_MOVE = 2000;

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
  // An edit of most of a large list is painted whole without measuring every item.
  if (now.length > LARGE_MOVE) {
    let changed = 0;
    for (let i = 0; i < now.length; i++) if (shown[i] !== now[i]) changed++;
    if (changed > now.length / 2) return null;
  }
  let world: Box | null = null;
  const r = f.dpr, { scale, tx, ty } = f.view;
  const whole = MEND_AREA * f.width * f.height / (scale * scale);
  for (let i = 0, changed = 0; i < now.length; i++) {
    if (shown[i] === now[i]) continue;
    if (shown[i].id !== now[i].id) return null;
    const a = itemExtent(shown[i]), b = itemExtent(now[i]);
    if (!a || !b) return null;
    world = union(union(world, a), b);
    // An edit of many items gives up as soon as it covers too much to mend.
    if (++changed % 256 === 0 && (world[2] - world[0]) * (world[3] - world[1]) > whole) return null;
  }
  if (!world) return [0, 0, 0, 0];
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
  private lastView = '';
  private viewMovedAt = -Infinity;
  private restTimer: ReturnType<typeof setTimeout> | null = null;

  /** `again` asks for a frame: the one that paints a large scene again once its view rests. */
  constructor(private readonly again: () => void = () => undefined) {}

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
      layer = { canvas: document.createElement('canvas'), key: '', scene: '', items: -1, view: f.view, rest: '', shown: [] };
      this.layers.set(slot, layer);
    }
    layer.scene = sceneKey(f, stamp, from, to, board, outlines);
    layer.items = stamp.items;
    layer.view = f.view;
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
    const m = f.dragMatrix;
    if (first < 0) {
      const quick = this.quickScene(f, stamp, n);
      if (quick) blitMoved(ctx, quick.canvas, f, quick.view);
      else blit(ctx, this.picture('scene', f, stamp, 0, n, true, doc, 'all'));
    } else if (m && isTranslation(m) && !f.livePath && last - first + 1 >= LARGE_MOVE && last - first + 1 === moving.size) {
      // The moving items as one picture at rest, laid on where the drag has taken them (to a whole device pixel).
      const r = f.dpr, s = f.view.scale;
      blit(ctx, this.picture('under', f, stamp, 0, first, true, doc));
      blit(ctx, this.picture('moving', { ...f, dragMatrix: null }, stamp, first, last + 1, false, doc),
        Math.round(m[4] * s * r), Math.round(m[5] * s * r));
      blit(ctx, this.picture('over', f, stamp, last + 1, n, false, doc, 'still'));
    } else {
      blit(ctx, this.picture('under', f, stamp, 0, first, true, doc));
      drawItems(ctx, f, doc, first, last + 1, moving);
      blit(ctx, this.picture('over', f, stamp, last + 1, n, false, doc, 'still'));
    }
    return drawOverItems(ctx, f, doc, moving, 'moving');
  }

  /**
   * The kept scene, when the view of a large scene moved a moment ago and
   * nothing else changed: it is laid on moved with the view, and a frame
   * is asked for once the view rests.
   */
  private quickScene(f: FrameInput, stamp: SceneStamp, n: number): Layer | null {
    const { scale, tx, ty } = f.view;
    const view = `${scale}|${tx}|${ty}`;
    const now = performance.now();
    if (view !== this.lastView) {
      this.lastView = view;
      this.viewMovedAt = now;
    }
    const layer = this.layers.get('scene');
    if (n < LARGE_SCENE || !layer || now - this.viewMovedAt >= VIEW_REST_MS || layer.items !== stamp.items ||
      layer.scene !== sceneKey(f, stamp, 0, n, true, 'all')) return null;
    if (this.restTimer) clearTimeout(this.restTimer);
    this.restTimer = setTimeout(() => {
      this.restTimer = null;
      this.again();
    }, VIEW_REST_MS);
    return layer;
  }
}

function blit(ctx: Ctx, picture: HTMLCanvasElement | null, dx = 0, dy = 0): void {
  if (!picture) return;
  ctx.setTransform(1, 0, 0, 1, dx, dy);
  ctx.drawImage(picture, 0, 0);
}

/** A picture painted for the view `from`, laid on as the frame's view shows it. */
function blitMoved(ctx: Ctx, picture: HTMLCanvasElement, f: FrameInput, from: ViewTransform): void {
  const s = f.view.scale / from.scale, r = f.dpr;
  ctx.setTransform(s, 0, 0, s, (f.view.tx - from.tx * s) * r, (f.view.ty - from.ty * s) * r);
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
