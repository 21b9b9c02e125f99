// The canvas keeps what does not change between frames as bitmaps: the
// artboard, the grid and the items as one picture while nothing moves. A
// drag lays that picture on and paints afresh only the tiles the moving
// items cover, where they rest and where they are taken; an edit of a few
// objects paints the picture's tiles under their old and new boxes. Tiles
// are painted as a whole repaint paints them (tiles.ts), so these frames
// have its pixels. A drag of many items lays a picture of the still items
// over them on those tiles instead of painting them again (within two
// levels of a whole repaint on translucent edges). A node drag, whose
// outline can reach anywhere, and a translation of very many items use
// pictures of the items under and over the moving ones over the whole
// canvas. A bitmap is made again only when something it
// shows changed: the items, the view, the size, the fill toggle, the grid,
// an image that loaded. The picture of a very large drawing is painted a
// part a task (paintJobs.ts), so that the page answers while it is made.
import type { Affine, RenderItem } from '../engine/records';
import { itemExtent } from './extent';
import {
  allTiles, clearedContext, docMatrix, drawItems, drawOverItems, type FrameInput, type FrameTargets,
  isTranslation, movingTiles, paintTiles, sizeBackingStore, tileJobs,
} from './frame';
import { nextTask } from '../engine/sliceLoad';
import { type PaintCursor, type PaintJob, runJobs, startOf } from './paintJobs';
import { movingOf } from './moving';
import { deviceBox, forTilesOf, TileIndex } from './tiles';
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
  /** A picture being painted in parts, until it is whole. */
  painting: Painting | null;
}

/** A picture being painted a part a task: what is left of it, and what to keep once it is done. */
interface Painting {
  jobs: PaintJob[];
  cursor: PaintCursor;
  /** The layer's key but for the items, for mending it once it is whole. */
  rest: string;
  paths: FrameInput['paths'];
  /** When the last frame was asked for to show how far it got. */
  shownAt: number;
  /** Parts painted so far. */
  parts: number;
  /** Steps painted between reads of a pixel. */
  every: number;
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

/**
 * A picture of this many items or more is painted a part at a time, this
 * long a task, when it takes longer: the page answers between the parts,
 * and a frame every `PROGRESS_MS` shows the picture as far as it got.
 */
export const PAINT_IN_PARTS = LARGE_SCENE;
export const PART_MS = 30;
/** The time a run of steps between two reads of a pixel is kept near. */
const BATCH_MS = 10;
const PROGRESS_MS = 250;

/** A repaint of more than this share of a picture's tiles paints the picture whole. */
const MEND_AREA = 0.5;

/**
 * The tiles an edit of the same items touched: those under the old and
 * the new box of every item that is not the same object as before. Null
 * when the list changed in any other way, an item's box cannot be told or
 * the edit covers too much to mend; empty when nothing changed.
 */
function touched(shown: readonly RenderItem[], now: readonly RenderItem[], index: TileIndex): Set<number> | null {
  if (shown.length !== now.length) return null;
  // An edit of most of a large list is painted whole without measuring every item.
  if (now.length > LARGE_MOVE) {
    let changed = 0;
    for (let i = 0; i < now.length; i++) if (shown[i] !== now[i]) changed++;
    if (changed > now.length / 2) return null;
  }
  const tiles = new Set<number>();
  const most = MEND_AREA * index.count;
  const add = (t: number) => tiles.add(t);
  for (let i = 0; i < now.length; i++) {
    if (shown[i] === now[i]) continue;
    if (shown[i].id !== now[i].id) return null;
    const a = itemExtent(shown[i]), b = itemExtent(now[i]);
    if (!a || !b) return null;
    forTilesOf(index.grid, deviceBox(a, index.doc), add);
    forTilesOf(index.grid, deviceBox(b, index.doc), add);
    // An edit of many items gives up as soon as it covers too much to mend.
    if (tiles.size > most) return null;
  }
  return tiles;
}

export class SceneLayers {
  private readonly layers = new Map<string, Layer>();
  private lastView = '';
  private viewMovedAt = -Infinity;
  private restTimer: ReturnType<typeof setTimeout> | null = null;
  private index: TileIndex | null = null;

  /** `again` asks for a frame: the one that paints a large scene again once its view rests. */
  constructor(private readonly again: () => void = () => undefined) {}

  /** Forgets every picture (a document switch, or to free the memory). */
  clear(): void {
    this.layers.clear();
    this.index = null;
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
    // A picture being painted in parts shows as far as it got: its tasks go on with it.
    if (layer && layer.key === key) return layer.canvas;
    if (!layer) {
      layer = { canvas: document.createElement('canvas'), key: '', scene: '', items: -1, view: f.view, rest: '', shown: [],
        painting: null };
      this.layers.set(slot, layer);
    }
    layer.scene = sceneKey(f, stamp, from, to, board, outlines);
    layer.items = stamp.items;
    layer.view = f.view;
    const items = f.items.slice(from, to);
    const ctx = layer.canvas.getContext('2d');
    if (!ctx) return null;
    sizeBackingStore(layer.canvas, f.width, f.height, f.dpr);
    const index = this.indexFor(f, doc, layer.canvas);
    const paint = { board, outlines, from, to, movingIds: movingOf(f).ids };
    // An edit of a few items paints again the tiles it touched instead of the whole picture.
    // A picture with a heavy item in it is painted whole (its heavy items are not painted tile by tile), and
    // so is one whose last painting was left unfinished.
    const tiles = layer.rest === rest && !layer.painting && index.heavy.length === 0
      ? touched(layer.shown, items, index) : null;
    if (tiles) {
      paintTiles(ctx, f, doc, index, tiles, paint);
      layer.key = key;
      layer.shown = items;
      return layer.canvas;
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, layer.canvas.width, layer.canvas.height);
    const jobs = tileJobs(ctx, f, doc, index, allTiles(index.grid), paint);
    layer.key = key;
    layer.shown = items;
    layer.rest = '';
    const painting: Painting = { jobs, cursor: startOf(), rest, paths: f.paths, shownAt: performance.now(),
      parts: 0, every: 1 };
    layer.painting = painting;
    if (to - from < PAINT_IN_PARTS) runJobs(jobs, painting.cursor);
    this.goOn(slot, layer, painting);
    return layer.canvas;
  }

  /**
   * Paints on a picture left unfinished for a part's share of time, and
   * again in a later task while some of it is left; a frame shows it now
   * and then, and once it is whole. A picture begun again or forgotten
   * meanwhile is left alone.
   */
  private goOn(slot: string, layer: Layer, painting: Painting): void {
    if (layer.painting !== painting || this.layers.get(slot) !== layer) return;
    const until = performance.now() + PART_MS;
    painting.parts += 1;
    // The browser may only record the drawing calls and rasterise them when the picture is laid on: a pixel
    // read now and then has it rasterise them in the part, so that the time a part takes is the time it
    // costs. A read costs a millisecond in some browsers, so the steps between reads grow while they are
    // quick and shrink when they are not.
    const ctx = layer.canvas.getContext('2d')!;
    let since = 0, batch = performance.now(), job = painting.cursor.job;
    const spent = () => {
      // A job's steps may cost far more than the last one's (the items after the artboard's tiles).
      if (++since < painting.every && painting.cursor.job === job) return false;
      if (painting.cursor.job !== job) painting.every = 1;
      job = painting.cursor.job;
      since = 0;
      ctx.getImageData(0, 0, 1, 1);
      const now = performance.now();
      if (now - batch < BATCH_MS / 2) painting.every = Math.min(2 * painting.every, 4096);
      else if (now - batch > 2 * BATCH_MS) painting.every = Math.max(1, painting.every >> 1);
      batch = now;
      return now > until;
    };
    if (!runJobs(painting.jobs, painting.cursor, spent)) {
      const now = performance.now();
      if (now - painting.shownAt >= PROGRESS_MS) {
        painting.shownAt = now;
        this.again();
      }
      void nextTask().then(() => this.goOn(slot, layer, painting));
      return;
    }
    layer.painting = null;
    layer.rest = painting.rest;
    // Every item was painted since the picture was begun: paths no item uses any more can go.
    if (slot === 'scene') painting.paths.sweep();
    // A picture finished in a later task than its frame's: one more frame shows it whole.
    if (painting.parts > 1) this.again();
  }

  /** Some kept picture is still being painted in parts. */
  get unfinished(): boolean {
    for (const layer of this.layers.values()) if (layer.painting) return true;
    return false;
  }

  /** Which items reach which tile, for this item list, view and size; made again when one of them changed. */
  private indexFor(f: FrameInput, doc: Affine, canvas: HTMLCanvasElement): TileIndex {
    const k = this.index;
    if (k && k.items === f.items && k.doc.every((v, i) => v === doc[i]) && k.width === canvas.width &&
      k.height === canvas.height) return k;
    this.index = new TileIndex(f.items, doc, canvas.width, canvas.height);
    return this.index;
  }

  /**
   * One frame from the kept pictures: the whole scene while nothing moves;
   * during a drag the scene laid on and the tiles the moving items cover,
   * at rest and where they are taken, painted afresh over it; the pixels
   * of `drawFrame`. A node drag and a translation of very many items lay
   * on the still items under and over the moving ones as two pictures and
   * paint the moving ones between (the picture over them rounds
   * translucent edges to within a level or two of a whole repaint).
   */
  draw(canvas: HTMLCanvasElement, f: FrameInput, stamp: SceneStamp): FrameTargets | null {
    const ctx = clearedContext(canvas, f);
    if (!ctx) return null;
    const doc = docMatrix(f);
    const { ids: moving, first, last } = movingOf(f);
    const n = f.items.length;
    const m = f.dragMatrix;
    if (first < 0) {
      const quick = this.quickScene(f, stamp, n);
      if (quick) blitMoved(ctx, quick.canvas, f, quick.view);
      else blit(ctx, this.picture('scene', f, stamp, 0, n, true, doc, 'all'));
      return drawOverItems(ctx, f, doc, moving, 'none');
    }
    if (m && isTranslation(m) && !f.livePath && last - first + 1 >= LARGE_MOVE && last - first + 1 === moving.size) {
      // The moving items as one picture at rest, laid on where the drag has taken them (to a whole device pixel).
      const r = f.dpr, s = f.view.scale;
      blit(ctx, this.picture('under', f, stamp, 0, first, true, doc));
      blit(ctx, this.picture('moving', { ...f, dragMatrix: null }, stamp, first, last + 1, false, doc),
        Math.round(m[4] * s * r), Math.round(m[5] * s * r));
      blit(ctx, this.picture('over', f, stamp, last + 1, n, false, doc, 'still'));
      return drawOverItems(ctx, f, doc, moving, 'moving');
    }
    const index = this.indexFor(f, doc, canvas);
    const scene = f.livePath || index.heavy.length ? null
      : this.picture('scene', { ...f, dragMatrix: null }, stamp, 0, n, true, doc, 'all');
    const found = scene ? movingTiles(f, doc, index.grid) : null;
    if (scene && found) {
      blit(ctx, scene);
      // The tiles the drag touches start from a picture of the items under the first moving one (kept for the
      // gesture): only the moving items and those over them are painted at every move.
      const under = first > 0 ? this.picture('under', f, stamp, 0, first, true, doc) : null;
      paintTiles(ctx, f, doc, index, found.dirty, under
        ? { board: false, outlines: 'all', moving: found, from: first, base: under }
        : { board: true, outlines: 'all', moving: found });
      return drawOverItems(ctx, f, doc, moving, 'none');
    }
    blit(ctx, this.picture('under', f, stamp, 0, first, true, doc));
    drawItems(ctx, f, doc, first, last + 1, moving);
    blit(ctx, this.picture('over', f, stamp, last + 1, n, false, doc, 'still'));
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
