// The canvas keeps what does not change between frames as bitmaps: the
// artboard, the grid and the items as one picture while nothing moves; and
// while a drag moves some items, the items under them and the items over
// them, so a pointer move paints only the moving items and the overlays. A
// bitmap is made again only when something it shows changed: the items,
// the view, the size, the fill toggle, the grid, an image that loaded.
import type { Affine } from '../engine/records';
import {
  docMatrix, drawBoard, drawItems, drawOverItems, type FrameInput, type FrameTargets, movingIds, sizeBackingStore,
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
}

function sceneKey(f: FrameInput, stamp: SceneStamp, from: number, to: number, board: boolean): string {
  const { scale, tx, ty } = f.view;
  return [stamp.items, stamp.images, from, to, board, scale, tx, ty, f.width, f.height, f.dpr, f.showFill,
    f.showGrid, f.gridStyle, f.gridFactor, f.unit, f.editor.width, f.editor.height, f.editor.background() ?? ''].join('|');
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
    doc: Affine): HTMLCanvasElement | null {
    const key = sceneKey(f, stamp, from, to, board);
    let layer = this.layers.get(slot);
    if (layer && layer.key === key) return layer.canvas;
    if (!layer) {
      layer = { canvas: document.createElement('canvas'), key: '' };
      this.layers.set(slot, layer);
    }
    sizeBackingStore(layer.canvas, f.width, f.height, f.dpr);
    const ctx = layer.canvas.getContext('2d');
    if (!ctx) return null;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, layer.canvas.width, layer.canvas.height);
    if (board) drawBoard(ctx, f, doc);
    drawItems(ctx, f, doc, from, to, new Set());
    layer.key = key;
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
    sizeBackingStore(canvas, f.width, f.height, f.dpr);
    const ctx = canvas.getContext('2d');
    if (!ctx) return null;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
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
      blit(ctx, this.picture('scene', f, stamp, 0, n, true, doc));
    } else {
      blit(ctx, this.picture('under', f, stamp, 0, first, true, doc));
      drawItems(ctx, f, doc, first, last + 1, moving);
      if (last + 1 < n) blit(ctx, this.picture('over', f, stamp, last + 1, n, false, doc));
    }
    return drawOverItems(ctx, f, doc, moving);
  }
}

function blit(ctx: Ctx, picture: HTMLCanvasElement | null): void {
  if (!picture) return;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.drawImage(picture, 0, 0);
}
