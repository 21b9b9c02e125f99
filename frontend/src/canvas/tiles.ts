// The items are painted tile by tile: squares of the device pixel grid,
// each under a clip of its own square. A path the clip cuts is rasterised
// with other anti-aliasing than one it does not (the edges differ by tens
// of levels), so a region mended later must be cut exactly where the whole
// picture was cut: a tile painted again alone gives the pixels the whole
// frame gave it. The kept pictures, the frames of a drag and a whole
// repaint all paint through here.
import type { Affine, RenderItem } from '../engine/records';
import { type Box, itemExtent } from './extent';

/** The side of a tile in device pixels. */
export const TILE = 64;

/** Device pixels of room around an item's box for its anti-aliased edge and a one-pixel outline. */
const PAD = 2;

export interface TileGrid {
  cols: number;
  rows: number;
}

export function gridOf(width: number, height: number): TileGrid {
  return { cols: Math.max(1, Math.ceil(width / TILE)), rows: Math.max(1, Math.ceil(height / TILE)) };
}

/** A document box in device pixels under the drawing matrix (and a drag matrix, when given). */
export function deviceBox(box: Box, doc: Readonly<Affine>, moved?: Readonly<Affine> | null): Box {
  let [x0, y0, x1, y1] = box;
  if (moved) [x0, y0, x1, y1] = corners(moved, x0, y0, x1, y1);
  return [x0 * doc[0] + doc[4] - PAD, y0 * doc[3] + doc[5] - PAD, x1 * doc[0] + doc[4] + PAD, y1 * doc[3] + doc[5] + PAD];
}

function corners(m: Readonly<Affine>, x0: number, y0: number, x1: number, y1: number): Box {
  const ax = m[0] * x0 + m[2] * y0 + m[4], ay = m[1] * x0 + m[3] * y0 + m[5];
  const bx = m[0] * x1 + m[2] * y0 + m[4], by = m[1] * x1 + m[3] * y0 + m[5];
  const cx = m[0] * x1 + m[2] * y1 + m[4], cy = m[1] * x1 + m[3] * y1 + m[5];
  const dx = m[0] * x0 + m[2] * y1 + m[4], dy = m[1] * x0 + m[3] * y1 + m[5];
  return [Math.min(ax, bx, cx, dx), Math.min(ay, by, cy, dy), Math.max(ax, bx, cx, dx), Math.max(ay, by, cy, dy)];
}

/** The columns and rows of the tiles a device box meets: c0, c1, r0, r1; null for a box off the grid or not finite. */
function tileSpan(grid: TileGrid, b: Box): [number, number, number, number] | null {
  if (!(b[2] >= 0 && b[3] >= 0 && b[0] < grid.cols * TILE && b[1] < grid.rows * TILE)) return null;
  return [Math.max(0, Math.floor(b[0] / TILE)), Math.min(grid.cols - 1, Math.floor(b[2] / TILE)),
    Math.max(0, Math.floor(b[1] / TILE)), Math.min(grid.rows - 1, Math.floor(b[3] / TILE))];
}

/**
 * Calls `visit` with every tile a device box meets; nothing for a box off
 * the grid or not finite.
 */
export function forTilesOf(grid: TileGrid, b: Box, visit: (tile: number) => void): void {
  const span = tileSpan(grid, b);
  if (span) forSpan(grid, span, visit);
}

/** Calls `visit` with every tile of a span of columns and rows. */
function forSpan(grid: TileGrid, [c0, c1, r0, r1]: readonly number[], visit: (tile: number) => void): void {
  for (let r = r0; r <= r1; r++) for (let c = c0; c <= c1; c++) visit(r * grid.cols + c);
}

/**
 * Path text times tiles past which an item is painted whole, once, instead
 * of once per tile: a long path (a trace, an imported drawing) over many
 * tiles would be walked in full for every one of them.
 */
export const HEAVY_WORK = 200_000;

/** Tile entries (an item once for each tile it reaches) past which, at 16 a item, a drawing is painted whole. */
const TILED_ENTRIES = 200_000;
/** Heavy items past which a drawing is painted whole rather than in runs of tiles between them. */
const HEAVY_RUNS = 64;

/** An item whose box cannot be told: in every tile. */
const EVERY: [number, number, number, number] = [0, -1, 0, -1];

function pathText(item: RenderItem): number {
  let n = item.d.length + (item.fill_d?.length ?? 0) + (item.stroke_d?.length ?? 0) + (item.stroke_band?.length ?? 0)
    + (item.hatch?.d.length ?? 0);
  for (const p of item.shadow ?? []) n += p.d.length;
  for (const p of item.faces ?? []) n += p.d.length;
  return n;
}

/**
 * For each tile, the indices (in paint order) of the items that may paint
 * in it; an item whose box cannot be told is in every tile. Heavy items
 * (`HEAVY_WORK`) are in no tile but listed apart: a picture that holds one
 * is painted whole, in runs of tiles between them.
 */
export class TileIndex {
  readonly grid: TileGrid;
  private readonly buckets: number[][];
  /** The heavy items' indices, ascending. */
  readonly heavy: number[] = [];

  constructor(readonly items: readonly RenderItem[], readonly doc: Readonly<Affine>, readonly width: number,
    readonly height: number) {
    this.grid = gridOf(width, height);
    const n = this.grid.cols * this.grid.rows;
    // The tiles of each item are counted first: a drawing painted whole never fills its buckets (a hundred
    // thousand paths across the whole canvas would be tens of millions of entries).
    const spans: ([number, number, number, number] | null)[] = new Array(items.length);
    let entries = 0;
    for (let i = 0; i < items.length; i++) {
      const box = itemExtent(items[i]);
      const span = box ? tileSpan(this.grid, deviceBox(box, doc)) : null;
      const tiles = !box ? n : span ? (span[1] - span[0] + 1) * (span[3] - span[2] + 1) : 0;
      if (tiles > 1 && pathText(items[i]) * tiles > HEAVY_WORK) {
        this.heavy.push(i);
        spans[i] = null;
        continue;
      }
      entries += tiles;
      spans[i] = box ? span : EVERY;
    }
    this.buckets = Array.from({ length: n }, () => []);
    // A drawing whose items would be painted many times over (a hundred
    // thousand paths each across the whole canvas, or many heavy items to
    // paint between runs of tiles) is painted whole, every item once.
    if (entries > Math.max(TILED_ENTRIES, 16 * items.length) || this.heavy.length > HEAVY_RUNS) {
      this.heavy.length = 0;
      for (let i = 0; i < items.length; i++) this.heavy.push(i);
      return;
    }
    for (let i = 0; i < items.length; i++) {
      const span = spans[i];
      if (!span) continue;
      if (span === EVERY) for (const b of this.buckets) b.push(i);
      else forSpan(this.grid, span, (t) => this.buckets[t].push(i));
    }
  }

  /** The items of a tile, in paint order. */
  of(tile: number): readonly number[] {
    return this.buckets[tile] ?? [];
  }

  get count(): number {
    return this.buckets.length;
  }
}

/** The tile's square in device pixels: x, y, width, height. */
export function tileRect(grid: TileGrid, tile: number): [number, number, number, number] {
  return [(tile % grid.cols) * TILE, Math.floor(tile / grid.cols) * TILE, TILE, TILE];
}

/** Merges two ascending lists of indices into one ascending list without repeats. */
export function mergeAscending(a: readonly number[], b: readonly number[]): number[] {
  const out: number[] = [];
  let i = 0, j = 0;
  while (i < a.length || j < b.length) {
    const next = j >= b.length || (i < a.length && a[i] <= b[j]) ? a[i++] : b[j++];
    if (out.length === 0 || out[out.length - 1] !== next) out.push(next);
  }
  return out;
}
