// Paint item and Paint item solid: how one render item is drawn on a 2-D
// context. The canvas and the raster export share these.
import type { Affine, RenderItem } from '../engine/records';
import { multiply } from './matrix';

export const OUTLINE_COLOR = '#111827';

export interface PaintOptions {
  showFill: boolean;
  /** A loaded bitmap for an image key, or nothing while it loads. */
  image?: (key: string) => CanvasImageSource | undefined;
  outlineWidth?: number;
}

type Ctx = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

/** Path2D objects by path text: the same text gives the same path, so edits of one object miss only its entry. */
export class PathCache {
  private map = new Map<string, Path2D>();
  private previous = new Map<string, Path2D>();

  get(d: string): Path2D {
    let p = this.map.get(d);
    if (!p) {
      p = this.previous.get(d) ?? new Path2D(d);
      this.map.set(d, p);
    }
    return p;
  }

  /** Drops every path not used since the last call (call once per frame). */
  sweep(): void {
    this.previous = this.map;
    this.map = new Map();
  }
}

const defaultCache = new PathCache();

function setMatrix(ctx: Ctx, view: Readonly<Affine>, item: RenderItem): void {
  const m = multiply(view, item.transform);
  ctx.setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

export function paintItem(ctx: Ctx, item: RenderItem, view: Readonly<Affine>, options: PaintOptions,
  cache: PathCache = defaultCache): void {
  ctx.save();
  ctx.setLineDash([]);
  paintItemInPlace(ctx, item, view, options, cache);
  ctx.restore();
}

/**
 * Paint item without saving the context's state: it sets all it uses and
 * leaves it changed, but for the line dash, which it takes empty and leaves
 * empty (most strokes have none, and setting it costs). For painting many
 * items between one save and restore (a save per item is a large part of a
 * frame in Chromium).
 */
export function paintItemInPlace(ctx: Ctx, item: RenderItem, view: Readonly<Affine>, options: PaintOptions,
  cache: PathCache = defaultCache): void {
  const { showFill } = options;
  const outlineWidth = options.outlineWidth ?? 1;
  setMatrix(ctx, view, item);
  ctx.globalAlpha = item.opacity;
  const area = (d: string, fill: string) => {
    const path = cache.get(d);
    if (showFill) {
      ctx.fillStyle = fill;
      ctx.fill(path);
    } else {
      outline(path);
    }
  };
  const outline = (path: Path2D) => {
    ctx.strokeStyle = OUTLINE_COLOR;
    ctx.lineWidth = outlineWidth;
    ctx.lineCap = 'butt';
    ctx.lineJoin = 'miter';
    ctx.stroke(path);
  };
  const stroke = () => {
    const s = item.stroke!;
    ctx.strokeStyle = s.color;
    ctx.lineWidth = s.width;
    ctx.lineCap = s.cap;
    ctx.lineJoin = s.join;
    const dashed = !!s.dash && s.dash.length > 0;
    if (dashed) ctx.setLineDash(s.dash!);
    ctx.stroke(cache.get(item.stroke_d ?? item.d));
    if (dashed) ctx.setLineDash([]);
  };
  for (const piece of item.shadow ?? []) area(piece.d, piece.fill);
  if (item.faces) {
    for (const face of item.faces) area(face.d, face.fill);
  } else if (item.image) {
    if (showFill) {
      const bitmap = options.image?.(item.image.key);
      if (bitmap) {
        ctx.save();
        if (item.d) ctx.clip(cache.get(item.d));
        ctx.drawImage(bitmap, 0, 0, item.image.width, item.image.height);
        ctx.restore();
      }
      if (item.stroke && item.d) stroke();
    } else if (item.d) {
      outline(cache.get(item.d));
    }
  } else {
    if (showFill && item.fill) {
      ctx.fillStyle = item.fill;
      ctx.fill(cache.get(item.fill_d ?? item.d));
    }
    if (showFill && item.hatch) {
      ctx.strokeStyle = item.hatch.color;
      ctx.lineWidth = item.hatch.width;
      ctx.lineCap = 'butt';
      ctx.lineJoin = 'round';
      ctx.stroke(cache.get(item.hatch.d));
    }
    if (showFill && item.stroke_band) {
      ctx.fillStyle = item.stroke?.color ?? '#000000';
      ctx.fill(cache.get(item.stroke_band));
    } else if (item.stroke) {
      stroke();
    } else if (!showFill) {
      outline(cache.get(item.d));
    }
  }
}

/**
 * An item painted along another outline of the same object (a node drag's
 * path while its nodes move): fill and stroke as the item has them; the
 * pieces made from the old outline (shadow, line fill, stroke band) wait
 * for the item to be read again.
 */
export function paintItemAlong(ctx: Ctx, item: RenderItem, view: Readonly<Affine>, options: PaintOptions,
  path: Path2D): void {
  const along = { get: () => path, sweep: () => undefined } as unknown as PathCache;
  const { shadow: _s, hatch: _h, stroke_band: _b, stroke_d: _d, fill_d: _f, faces: _faces, ...plain } = item;
  paintItemInPlace(ctx, plain, view, options, along);
}

/** The closed subpaths of path data: split before each move command, keeping the parts that close. */
export function closedSubpaths(d: string): string {
  return d.split(/(?=[Mm])/).filter((part) => /[Zz]/.test(part)).join('');
}

function determinantRoot(m: Readonly<Affine>): number {
  return Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2]));
}

/** Black on transparent, for masks: every area filled, every line stroked round. */
export function paintItemSolid(ctx: Ctx, item: RenderItem, view: Readonly<Affine>,
  cache: PathCache = defaultCache): void {
  ctx.save();
  setMatrix(ctx, view, item);
  ctx.globalAlpha = 1;
  ctx.fillStyle = '#000000';
  ctx.strokeStyle = '#000000';
  ctx.setLineDash([]);
  if (item.faces) {
    for (const face of item.faces) ctx.fill(cache.get(face.d));
  } else if (item.image) {
    if (item.d) ctx.fill(cache.get(item.d));
    else ctx.fillRect(0, 0, item.image.width, item.image.height);
  } else {
    const fillD = item.fill_d ?? closedSubpaths(item.d);
    if (fillD) ctx.fill(cache.get(fillD));
    if (item.stroke_band) {
      ctx.fill(cache.get(item.stroke_band));
    } else {
      const root = determinantRoot(item.transform);
      const hairline = Number.isFinite(root) && root >= 1e-9 ? 1 / root : 1;
      ctx.lineCap = 'round';
      ctx.lineJoin = 'round';
      ctx.lineWidth = item.stroke ? item.stroke.width : hairline;
      ctx.stroke(cache.get(item.stroke_d ?? item.d));
    }
  }
  ctx.restore();
}
