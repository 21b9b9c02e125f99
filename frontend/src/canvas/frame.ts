// One canvas frame: artboard, grid, render items, off-artboard outlines,
// guides, tool overlays and the rulers, drawn from a plain record of inputs.
import type { Editor } from '../engine/editor';
import type { Affine, Guide, Point, RenderItem, Unit } from '../engine/records';
import type { GridStyle } from '../engine/records';
import { type Box, itemExtent } from './extent';
import { multiply } from './matrix';
import { movingIds, movingOf } from './moving';
import { deviceBox, forTilesOf, mergeAscending, TileIndex, type TileGrid, tileRect } from './tiles';
import { paintItemAlong, paintItemInPlace, type PathCache } from './paint';
import { type PaintJob, runJobs, startOf } from './paintJobs';
import { footOnLine } from './snap';
import { drawToolpath, drawRegMarks, drawMargins } from './overlays';
import { HANDLE_PX, handlePoints, unionBox } from './transforms';
import { gridStep, GRID_MIN_PX, RULER_PX, rulerLabel, rulerSteps, type ViewTransform } from './view';

export const ACCENT = '#2f7bff';

export interface Theme {
  panel: string;
  muted: string;
  accent: string;
  rulerMinor: string;
  rulerMajor: string;
}

export function readTheme(): Theme {
  const cs = getComputedStyle(document.documentElement);
  const v = (name: string, fallback: string) => cs.getPropertyValue(name).trim() || fallback;
  return {
    panel: v('--pm-panel', '#26282c'), muted: v('--pm-muted', '#9aa0a6'), accent: v('--pm-accent', '#2f7bff'),
    rulerMinor: v('--pm-ruler-minor', '#44474d'), rulerMajor: v('--pm-ruler-major', '#5a5e66'),
  };
}

export interface Marquee {
  x0: number; y0: number; x1: number; y1: number;
  touching: boolean; adding: boolean; node?: boolean;
}

export interface FrameInput {
  editor: Editor;
  items: readonly RenderItem[];
  paths: PathCache;
  image: (key: string) => CanvasImageSource | undefined;
  view: ViewTransform;
  width: number;
  height: number;
  dpr: number;
  unit: Unit;
  showFill: boolean;
  showGrid: boolean;
  gridStyle: GridStyle;
  gridFactor: number;
  guides: readonly Guide[];
  snapToCenters: boolean;
  showOpenEnds: boolean;
  selection: readonly number[];
  /** Applied to the selected items' transforms during a move, scale or rotate drag. */
  dragMatrix: Affine | null;
  /**
   * A node drag's object drawn from the outline the node tool moves, in its
   * own frame (the engine's item for it is read again when the drag rests).
   */
  livePath?: { id: number; path: Path2D } | null;
  marquee: Marquee | null;
  guidePreview: { kind: 'h' | 'v'; pos: number } | null;
  pointer: Point | null;
  snappedCenter: Point | null;
  snappedEnd: Point | null;
  previewToolpath: unknown;
  regMarkOverlay: unknown;
  printerMargins: unknown;
  showMargins: boolean;
  theme: Theme;
}

export interface FrameTargets {
  centers: Float64Array;
  ends: Float64Array;
}

type Ctx = CanvasRenderingContext2D;

let checker: CanvasPattern | null = null;

function checkerPattern(ctx: Ctx): CanvasPattern | null {
  if (checker) return checker;
  const tile = document.createElement('canvas');
  tile.width = 16;
  tile.height = 16;
  const t = tile.getContext('2d');
  if (!t) return null;
  t.fillStyle = '#ffffff';
  t.fillRect(0, 0, 16, 16);
  t.fillStyle = '#e4e4e7';
  t.fillRect(0, 0, 8, 8);
  t.fillRect(8, 8, 8, 8);
  checker = ctx.createPattern(tile, 'repeat');
  return checker;
}

/** Sizes a canvas's backing store to its CSS size times the ratio, only when it differs. */
export function sizeBackingStore(canvas: HTMLCanvasElement, w: number, h: number, dpr: number): void {
  const bw = Math.round(w * dpr), bh = Math.round(h * dpr);
  if (canvas.width !== bw) canvas.width = bw;
  if (canvas.height !== bh) canvas.height = bh;
}

/** The canvas sized for the frame and cleared, its context at the identity; null without one. */
export function clearedContext(canvas: HTMLCanvasElement, f: FrameInput): CanvasRenderingContext2D | null {
  sizeBackingStore(canvas, f.width, f.height, f.dpr);
  const ctx = canvas.getContext('2d');
  if (!ctx) return null;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  return ctx;
}

function screenRect(f: FrameInput): [number, number, number, number] {
  const { scale, tx, ty } = f.view;
  return [tx, ty, f.editor.width * scale, f.editor.height * scale];
}

function drawArtboard(ctx: Ctx, f: FrameInput, doc: Affine): void {
  const r = f.dpr;
  const bg = f.editor.background();
  const [sx, sy, sw, sh] = screenRect(f);
  if (bg) {
    ctx.setTransform(...doc);
    ctx.fillStyle = bg;
    ctx.fillRect(0, 0, f.editor.width, f.editor.height);
  } else {
    const pattern = checkerPattern(ctx);
    ctx.setTransform(r, 0, 0, r, 0, 0);
    if (pattern) {
      ctx.save();
      ctx.beginPath();
      ctx.rect(sx, sy, sw, sh);
      ctx.clip();
      ctx.translate(sx, sy);
      ctx.fillStyle = pattern;
      ctx.fillRect(0, 0, sw, sh);
      ctx.restore();
    }
  }
  ctx.setTransform(r, 0, 0, r, 0, 0);
  ctx.strokeStyle = 'rgba(0,0,0,0.18)';
  ctx.lineWidth = 1;
  ctx.strokeRect(sx, sy, sw, sh);
}

/** Most grid lines or ruler ticks one frame draws: more than any screen shows. */
const MAX_STEPS = 4096;

/**
 * Visits the whole numbers first..last, at most MAX_STEPS of them. Counting the
 * visits rather than trusting `i++` keeps a view far from the origin (where a
 * double no longer counts in ones) from drawing for ever.
 */
export function forEachStep(first: number, last: number, visit: (i: number) => void): void {
  if (!(first <= last)) return;
  for (let n = 0; n < MAX_STEPS && first + n <= last; n++) visit(first + n);
}

function drawGrid(ctx: Ctx, f: FrameInput): void {
  const step = gridStep(f.unit, f.gridFactor);
  const px = step * f.view.scale;
  if (!(px >= GRID_MIN_PX)) return;
  const { scale, tx, ty } = f.view;
  const i0 = Math.floor(-tx / px), i1 = Math.ceil((f.width - tx) / px);
  const j0 = Math.floor(-ty / px), j1 = Math.ceil((f.height - ty) / px);
  ctx.setTransform(f.dpr, 0, 0, f.dpr, 0, 0);
  const at = (i: number, t: number) => Math.round(i * step * scale + t);
  if (f.gridStyle === 'dots') {
    for (const [every, side, color] of [[1, 2, 'rgba(130,130,140,0.5)'], [5, 3, 'rgba(130,130,140,0.75)']] as const) {
      ctx.fillStyle = color;
      forEachStep(i0, i1, (i) => {
        if (i % every) return;
        forEachStep(j0, j1, (j) => {
          if (j % every) return;
          ctx.fillRect(at(i, tx) - side / 2, at(j, ty) - side / 2, side, side);
        });
      });
    }
    return;
  }
  for (const [every, color] of [[1, 'rgba(130,130,140,0.22)'], [5, 'rgba(130,130,140,0.40)']] as const) {
    ctx.strokeStyle = color;
    ctx.lineWidth = 1;
    ctx.beginPath();
    forEachStep(i0, i1, (i) => {
      if (i % every) return;
      const x = at(i, tx) + 0.5;
      ctx.moveTo(x, 0);
      ctx.lineTo(x, f.height);
    });
    forEachStep(j0, j1, (j) => {
      if (j % every) return;
      const y = at(j, ty) + 0.5;
      ctx.moveTo(0, y);
      ctx.lineTo(f.width, y);
    });
    ctx.stroke();
  }
}

function itemMatrix(f: FrameInput, item: RenderItem, selected: ReadonlySet<number>): RenderItem {
  if (!f.dragMatrix || !selected.has(item.id)) return item;
  return { ...item, transform: multiply(f.dragMatrix, item.transform) };
}

export { movingIds } from './moving';

/** The artboard and the grid: what lies under every item. */
export function drawBoard(ctx: Ctx, f: FrameInput, doc: Affine): void {
  drawArtboard(ctx, f, doc);
  if (f.showGrid) drawGrid(ctx, f);
}

/**
 * Items `from` to `to` (exclusive) of the frame's list as they are shown:
 * the moving ones under the drag matrix, a node drag's object along the
 * outline being moved.
 */
export function drawItems(ctx: Ctx, f: FrameInput, doc: Affine, from: number, to: number,
  moving: ReadonlySet<number>): void {
  const options = { showFill: f.showFill, image: f.image, outlineWidth: 1 / f.view.scale };
  const live = f.livePath;
  const seen = shownArea(f);
  // The moving items are painted under the drawing matrix times the drag matrix, worked out once here.
  const moved = f.dragMatrix ? multiply(doc, f.dragMatrix) : doc;
  // Items are tested against the view only when some of the drawing lies outside it.
  const content = contentBox(f.editor);
  const cull = !content || !(content[0] >= seen[0] && content[1] >= seen[1] && content[2] <= seen[2] && content[3] <= seen[3]);
  ctx.save();
  ctx.setLineDash([]);
  for (let i = from; i < to; i++) {
    const item = f.items[i];
    if (live && item.id === live.id) paintItemAlong(ctx, item, doc, options, live.path);
    else if (moving.has(item.id)) paintItemInPlace(ctx, item, moved, options, f.paths);
    else if (!cull || meets(itemExtent(item), seen)) paintItemInPlace(ctx, item, doc, options, f.paths);
  }
  ctx.restore();
}

/** The box around every object's outline (strokes and effects not counted), or null for an empty document. */
function contentBox(editor: Editor): Box | null {
  const facts = documentFacts(editor);
  if (facts.content !== undefined) return facts.content;
  const c = facts.centers;
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (let k = 0; k + 4 < c.length; k += 5) {
    x0 = Math.min(x0, c[k + 1] - c[k + 3] / 2);
    y0 = Math.min(y0, c[k + 2] - c[k + 4] / 2);
    x1 = Math.max(x1, c[k + 1] + c[k + 3] / 2);
    y1 = Math.max(y1, c[k + 2] + c[k + 4] / 2);
  }
  facts.content = x0 <= x1 && y0 <= y1 ? [x0, y0, x1, y1] : null;
  return facts.content;
}

/** The document area the canvas shows, with a device pixel of room for anti-aliasing. */
function shownArea(f: Pick<FrameInput, 'view' | 'width' | 'height' | 'dpr'>): Box {
  const { scale, tx, ty } = f.view;
  const pad = 2 / (f.dpr * scale);
  return [-tx / scale - pad, -ty / scale - pad, (f.width - tx) / scale + pad, (f.height - ty) / scale + pad];
}

/** An item paints inside the area, or its box cannot be told. */
function meets(b: Box | null, area: Box): boolean {
  return !b || (b[0] <= area[2] && b[2] >= area[0] && b[1] <= area[3] && b[3] >= area[1]);
}

/**
 * Everything over the items, in order: the off-artboard outlines, guides,
 * centre markers, selection, marquee, toolpath, margins, marks and open
 * ends. Gives the snap targets the frame recorded (the moving objects'
 * own centres left out).
 */
export function drawOverItems(ctx: Ctx, f: FrameInput, doc: Affine, moving: ReadonlySet<number>,
  outlines: 'all' | 'moving' | 'none' = 'all'): FrameTargets {
  const r = f.dpr;
  const { centers, ends, outside } = documentFacts(f.editor);
  // With 'none' the outlines were painted with the items, tile by tile.
  if (outlines !== 'none') drawOffArtboard(ctx, f, doc, outside, moving, outlines === 'all' ? 'all' : 'moving');
  drawGuides(ctx, f);
  ctx.setTransform(r, 0, 0, r, 0, 0);
  if (f.snapToCenters) drawCenterMarkers(ctx, f, centers);
  drawSelection(ctx, f);
  drawMarquee(ctx, f);
  const toScreen = (p: Point): Point => [p[0] * f.view.scale + f.view.tx, p[1] * f.view.scale + f.view.ty];
  drawToolpath(ctx, f.previewToolpath, f.editor.width, f.editor.height, toScreen);
  if (f.showMargins) drawMargins(ctx, f.printerMargins, f.editor.width, f.editor.height, toScreen);
  drawRegMarks(ctx, f.regMarkOverlay, f.view.scale, toScreen);
  drawOpenEnds(ctx, f, ends);
  return { centers: f.snapToCenters ? withoutIds(centers, moving) : new Float64Array(), ends };
}

/** The objects past an artboard edge, read once per document change. */
export function outsideOf(editor: Editor): ReadonlySet<number> {
  return documentFacts(editor).outside;
}

interface DocumentFacts {
  changes: number;
  /** The engine's change stamp and the artboard's size when these were read. */
  stamp: number;
  width: number;
  height: number;
  /** Five numbers an object: id, centre x and y, width, height. */
  centers: Float64Array;
  /** Three numbers a loose end: object id, x, y. */
  ends: Float64Array;
  /** The objects whose bounds reach past an artboard edge. */
  outside: ReadonlySet<number>;
  /** Objects' bounds as asked for so far (x0, y0, x1, y1; none for an object without). */
  bounds: Map<number, Float64Array | undefined>;
  /** Where each object's five numbers start in `centers`, once asked for. */
  at: Map<number, number> | null;
  /** The box around every object's outline, once asked for (see `contentBox`). */
  content?: Box | null;
}

function centerAt(facts: DocumentFacts): Map<number, number> {
  if (facts.at) return facts.at;
  const at = new Map<number, number>();
  for (let j = 0; j + 4 < facts.centers.length; j += 5) at.set(facts.centers[j], j);
  facts.at = at;
  return at;
}

const facts = new WeakMap<Editor, DocumentFacts>();
const held = new WeakSet<Editor>();

/**
 * While held, frames keep the facts (centres, loose ends, bounds, the
 * selection's boxes) they last read, whatever the engine did since: a node
 * drag changes one object at every move, and measuring a traced path again
 * costs more than the frame. The drag lets go when the pointer rests or ends.
 */
export function holdFacts(editor: Editor, hold: boolean): void {
  if (hold) held.add(editor);
  else held.delete(editor);
}

/** The loose ends the canvas shows and snaps to, at most. */
const ENDS_SHOWN = 400;
/** More changed objects than this are read again with the rest. */
const MENDED_AT_MOST = 256;

/**
 * What every frame reads of the document, asked of the engine again only
 * after it may have changed, and then only for the objects that changed
 * when the engine can tell them.
 */
export function documentFacts(editor: Editor): DocumentFacts {
  const kept = facts.get(editor);
  if (kept && (kept.changes === editor.changeCount || held.has(editor))) return kept;
  const made = (kept && mended(editor, kept)) || readFacts(editor);
  facts.set(editor, made);
  return made;
}

function outsideOfBoard(cx: number, cy: number, bw: number, bh: number, w: number, h: number): boolean {
  return cx - bw / 2 < 0 || cy - bh / 2 < 0 || cx + bw / 2 > w || cy + bh / 2 > h;
}

function readFacts(editor: Editor): DocumentFacts {
  const stamp = editor.changeStamp();
  const centers = editor.objectCenters();
  const w = editor.width, h = editor.height;
  const outside = new Set<number>();
  for (let k = 0; k + 4 < centers.length; k += 5) {
    if (outsideOfBoard(centers[k + 1], centers[k + 2], centers[k + 3], centers[k + 4], w, h)) outside.add(centers[k]);
  }
  return { changes: editor.changeCount, stamp, width: w, height: h, centers, ends: editor.openEndpoints(ENDS_SHOWN),
    outside, bounds: new Map(), at: null };
}

/** Where each object's loose ends start in `ends` and how many there are; null when an object's ends are apart. */
function endsAt(ends: Float64Array): Map<number, [number, number]> | null {
  const out = new Map<number, [number, number]>();
  for (let j = 0; j + 2 < ends.length; j += 3) {
    const id = ends[j];
    const run = out.get(id);
    if (!run) out.set(id, [j, 1]);
    else if (run[0] + 3 * run[1] === j) run[1] += 1;
    else return null;
  }
  return out;
}

/**
 * The kept facts with the changed objects' read again; null when the
 * engine cannot tell what changed or a change moves anything in the lists
 * (an object gains or loses its box or loose ends): those are read whole.
 * New lists are made, so what was derived from the old ones stays theirs.
 */
function mended(editor: Editor, kept: DocumentFacts): DocumentFacts | null {
  const w = editor.width, h = editor.height;
  if (w !== kept.width || h !== kept.height) return null;
  const stamp = editor.changeStamp();
  const changed = editor.changedSince(kept.stamp);
  if (!changed || changed.length > MENDED_AT_MOST) return null;
  if (changed.length === 0) {
    kept.changes = editor.changeCount;
    kept.stamp = stamp;
    return kept;
  }
  const at = centerAt(kept);
  // An id listed twice leaves open which entry an answer mends.
  if (at.size * 5 !== kept.centers.length) return null;
  const runs = endsAt(kept.ends);
  if (!runs) return null;
  const f = editor.objectFacts(changed);
  const centers = kept.centers.slice();
  const ends = kept.ends.slice();
  const bounds = new Map(kept.bounds);
  let outside: Set<number> | null = null;
  for (let k = 0; k + 6 < f.length;) {
    const id = f[k], has = f[k + 1], n = f[k + 6];
    const j = at.get(id);
    if (has === 1) {
      if (j === undefined) return null;
      for (let i = 1; i <= 4; i++) centers[j + i] = f[k + 1 + i];
      const out = outsideOfBoard(f[k + 2], f[k + 3], f[k + 4], f[k + 5], w, h);
      if (out !== kept.outside.has(id)) {
        outside ??= new Set(kept.outside);
        if (out) outside.add(id);
        else outside.delete(id);
      }
    } else if (j !== undefined) {
      return null;
    }
    const run = runs.get(id);
    if ((run?.[1] ?? 0) !== n) return null;
    for (let i = 0; run && i < n; i++) {
      ends[run[0] + 3 * i + 1] = f[k + 7 + 2 * i];
      ends[run[0] + 3 * i + 2] = f[k + 8 + 2 * i];
    }
    bounds.delete(id);
    k += 7 + 2 * n;
  }
  return { changes: editor.changeCount, stamp, width: w, height: h, centers, ends, outside: outside ?? kept.outside,
    bounds, at };
}

/** An object's bounds, asked of the engine once per document change (a drag reads them at every move). */
export function boundsOf(editor: Editor, id: number): Float64Array | undefined {
  const { bounds } = documentFacts(editor);
  if (bounds.has(id)) return bounds.get(id);
  const b = editor.objectBounds(id);
  bounds.set(id, b);
  return b;
}

const withoutKept = new WeakMap<Float64Array, { ids: ReadonlySet<number>; out: Float64Array }>();

/** Five numbers an object (id, centre, size), without the given ids. */
function withoutIds(centers: Float64Array, ids: ReadonlySet<number>): Float64Array {
  if (ids.size === 0) return centers;
  const kept = withoutKept.get(centers);
  // The moving set is the same object for the whole gesture.
  if (kept && kept.ids === ids) return kept.out;
  const out = new Float64Array(centers.length);
  let n = 0;
  for (let k = 0; k + 4 < centers.length; k += 5) {
    if (ids.has(centers[k])) continue;
    for (let j = 0; j < 5; j++) out[n++] = centers[k + j];
  }
  const made = out.subarray(0, n);
  withoutKept.set(centers, { ids, out: made });
  return made;
}

/** The document's drawing matrix: view times device pixels. */
export function docMatrix(f: Pick<FrameInput, 'view' | 'dpr'>): Affine {
  const r = f.dpr;
  return [f.view.scale * r, 0, 0, f.view.scale * r, f.view.tx * r, f.view.ty * r];
}

/**
 * The outlines of the objects past an artboard edge, over the area outside
 * it; during a drag the moving objects are the ones whose moved bounds
 * reach past an edge.
 */
export function drawOffArtboard(ctx: Ctx, f: FrameInput, doc: Affine, outside: ReadonlySet<number>,
  moving: ReadonlySet<number>, which: 'all' | 'still' | 'moving'): void {
  const m = f.dragMatrix;
  const facts = documentFacts(f.editor);
  const crosses = (item: RenderItem): boolean => {
    const moves = !!m && moving.has(item.id);
    if (which === 'still' && moves) return false;
    if (which === 'moving' && !moves) return false;
    if (!moves) return outside.has(item.id);
    const j = centerAt(facts).get(item.id);
    if (j === undefined) return false;
    const { centers } = facts;
    const cx = centers[j + 1], cy = centers[j + 2], hw = centers[j + 3] / 2, hh = centers[j + 4] / 2;
    const w = f.editor.width, h = f.editor.height;
    const [x0, y0, x1, y1] = movedBox(m, cx - hw, cy - hh, cx + hw, cy + hh);
    return x0 < 0 || y0 < 0 || x1 > w || y1 > h;
  };
  if (outside.size === 0 && !(m && moving.size) || which === 'moving' && !(m && moving.size)) return;
  const slide = which === 'moving' && m && isTranslation(m) && moving.size >= MANY_MOVING_OUTLINES;
  // At every pointer move only the moving items are looked at; the still ones' outlines are kept in a picture.
  const candidates = which === 'moving' ? movingOf(f).items : f.items;
  const drawn = slide ? [] : candidates.filter(crosses);
  if (drawn.length === 0 && !slide) return;
  const [sx, sy, sw, sh] = screenRect(f);
  ctx.save();
  ctx.setTransform(f.dpr, 0, 0, f.dpr, 0, 0);
  ctx.beginPath();
  ctx.rect(0, 0, f.width, f.height);
  ctx.rect(sx, sy, sw, sh);
  ctx.clip('evenodd');
  if (slide) {
    // Every moving item's outline at rest as one picture, laid on where the move has taken them.
    const r = f.dpr, s = f.view.scale;
    ctx.setTransform(1, 0, 0, 1, Math.round(m[4] * s * r), Math.round(m[5] * s * r));
    ctx.drawImage(movingOutlines(f, doc, moving), 0, 0);
  } else {
    strokeOutlines(ctx, f, doc, drawn, moving);
  }
  ctx.restore();
}

/** A translation drag of this many items moves one picture of their outlines past the artboard's edges. */
const MANY_MOVING_OUTLINES = 2000;

function strokeOutlines(ctx: Ctx, f: FrameInput, doc: Affine, drawn: readonly RenderItem[],
  moving: ReadonlySet<number>): void {
  ctx.strokeStyle = f.theme.muted;
  ctx.lineJoin = 'round';
  ctx.setLineDash([]);
  for (const plain of drawn) {
    const item = itemMatrix(f, plain, moving);
    const t = multiply(doc, item.transform);
    ctx.setTransform(...t);
    const root = Math.sqrt(Math.abs(item.transform[0] * item.transform[3] - item.transform[1] * item.transform[2]));
    ctx.lineWidth = 1 / (f.view.scale * (root > 1e-9 ? root : 1));
    for (const d of item.faces ? item.faces.map((x) => x.d) : [item.d]) ctx.stroke(f.paths.get(d));
  }
}

let keptMovingOutlines: { items: readonly RenderItem[]; selection: readonly number[]; key: string;
  canvas: HTMLCanvasElement } | null = null;

/** The moving items' outlines where they rest, over the whole canvas, painted again only when something they show changed. */
function movingOutlines(f: FrameInput, doc: Affine, moving: ReadonlySet<number>): HTMLCanvasElement {
  const { scale, tx, ty } = f.view;
  const key = [scale, tx, ty, f.width, f.height, f.dpr, f.theme.muted].join('|');
  const k = keptMovingOutlines;
  if (k && k.items === f.items && k.selection === f.selection && k.key === key) return k.canvas;
  const canvas = k?.canvas ?? document.createElement('canvas');
  sizeBackingStore(canvas, f.width, f.height, f.dpr);
  const g = canvas.getContext('2d')!;
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.clearRect(0, 0, canvas.width, canvas.height);
  const still = { ...f, dragMatrix: null };
  strokeOutlines(g, still, doc, f.items.filter((item) => moving.has(item.id)), new Set());
  keptMovingOutlines = { items: f.items, selection: f.selection, key, canvas };
  return canvas;
}

function drawGuides(ctx: Ctx, f: FrameInput): void {
  ctx.setTransform(f.dpr, 0, 0, f.dpr, 0, 0);
  ctx.strokeStyle = 'rgba(6,182,212,0.85)';
  ctx.lineWidth = 1;
  ctx.setLineDash([]);
  const { scale, tx, ty } = f.view;
  for (const g of f.guides) {
    ctx.beginPath();
    if (g.kind === 'line') {
      const a: Point = [g.a[0] * scale + tx, g.a[1] * scale + ty];
      const b: Point = [g.b[0] * scale + tx, g.b[1] * scale + ty];
      const dx = b[0] - a[0], dy = b[1] - a[1];
      const len = Math.hypot(dx, dy);
      if (!(len > 1e-9)) continue;
      const foot = footOnLine([f.width / 2, f.height / 2], a, b)!;
      const reach = Math.hypot(f.width, f.height);
      if (Math.hypot(foot[0] - f.width / 2, foot[1] - f.height / 2) > reach / 2) continue;
      ctx.moveTo(foot[0] - (dx / len) * reach, foot[1] - (dy / len) * reach);
      ctx.lineTo(foot[0] + (dx / len) * reach, foot[1] + (dy / len) * reach);
    } else if (g.kind === 'h') {
      const y = Math.round(g.pos * scale + ty) + 0.5;
      if (y < 0 || y > f.height) continue;
      ctx.moveTo(0, y);
      ctx.lineTo(f.width, y);
    } else {
      const x = Math.round(g.pos * scale + tx) + 0.5;
      if (x < 0 || x > f.width) continue;
      ctx.moveTo(x, 0);
      ctx.lineTo(x, f.height);
    }
    ctx.stroke();
  }
  if (f.guidePreview) {
    ctx.setLineDash([4, 3]);
    ctx.strokeStyle = ACCENT;
    ctx.beginPath();
    if (f.guidePreview.kind === 'h') {
      const y = Math.round(f.guidePreview.pos * scale + ty) + 0.5;
      ctx.moveTo(0, y);
      ctx.lineTo(f.width, y);
    } else {
      const x = Math.round(f.guidePreview.pos * scale + tx) + 0.5;
      ctx.moveTo(x, 0);
      ctx.lineTo(x, f.height);
    }
    ctx.stroke();
    ctx.setLineDash([]);
  }
}

/**
 * The centre marks of the objects large enough to show one, unless more of
 * them than `MAX_OBJECT_BOXES` are in view: then they would cover the
 * drawing and cost more than the frame, and only the snapped centre shows.
 */
function drawCenterMarkers(ctx: Ctx, f: FrameInput, centers: Float64Array): void {
  const { scale, tx, ty } = f.view;
  const shown = (k: number) => {
    if (Math.max(centers[k + 3], centers[k + 4]) * scale < 14) return false;
    const x = centers[k + 1] * scale + tx, y = centers[k + 2] * scale + ty;
    return x >= -4 && y >= -4 && x <= f.width + 4 && y <= f.height + 4;
  };
  let marks = 0;
  for (let k = 0; k + 4 < centers.length && marks <= MAX_OBJECT_BOXES; k += 5) if (shown(k)) marks++;
  ctx.strokeStyle = 'rgba(47,123,255,0.35)';
  ctx.lineWidth = 1;
  ctx.beginPath();
  for (let k = 0; k + 4 < centers.length && marks <= MAX_OBJECT_BOXES; k += 5) {
    if (!shown(k)) continue;
    const x = centers[k + 1] * scale + tx, y = centers[k + 2] * scale + ty;
    ctx.moveTo(x - 4, y);
    ctx.lineTo(x + 4, y);
    ctx.moveTo(x, y - 4);
    ctx.lineTo(x, y + 4);
  }
  ctx.stroke();
  if (f.snappedCenter) {
    const x = f.snappedCenter[0] * scale + tx, y = f.snappedCenter[1] * scale + ty;
    ctx.strokeStyle = ACCENT;
    ctx.beginPath();
    ctx.moveTo(x - 6, y);
    ctx.lineTo(x + 6, y);
    ctx.moveTo(x, y - 6);
    ctx.lineTo(x, y + 6);
    ctx.moveTo(x + 6, y);
    ctx.arc(x, y, 6, 0, Math.PI * 2);
    ctx.stroke();
  }
}

/** The selection's boxes in world units, moved by the drag matrix while dragging. */
export function selectionBoxes(f: Pick<FrameInput, 'editor' | 'selection' | 'dragMatrix'>): [number, number, number, number][] {
  const boxes: [number, number, number, number][] = [];
  for (const id of f.selection) {
    const b = boundsOf(f.editor, id);
    if (!b || b.length < 4) continue;
    boxes.push(f.dragMatrix ? movedBox(f.dragMatrix, b[0], b[1], b[2], b[3]) : [b[0], b[1], b[2], b[3]]);
  }
  return boxes;
}

/** The box around a box's corners under a matrix. */
function movedBox(m: Readonly<Affine>, x0: number, y0: number, x1: number, y1: number): [number, number, number, number] {
  const ax = m[0] * x0 + m[2] * y0 + m[4], ay = m[1] * x0 + m[3] * y0 + m[5];
  const bx = m[0] * x1 + m[2] * y0 + m[4], by = m[1] * x1 + m[3] * y0 + m[5];
  const cx = m[0] * x1 + m[2] * y1 + m[4], cy = m[1] * x1 + m[3] * y1 + m[5];
  const dx = m[0] * x0 + m[2] * y1 + m[4], dy = m[1] * x0 + m[3] * y1 + m[5];
  return [Math.min(ax, bx, cx, dx), Math.min(ay, by, cy, dy), Math.max(ax, bx, cx, dx), Math.max(ay, by, cy, dy)];
}

export function isTranslation(m: Readonly<Affine>): boolean {
  return m[0] === 1 && m[1] === 0 && m[2] === 0 && m[3] === 1;
}

interface KeptSelection {
  editor: Editor;
  changes: number;
  ids: readonly number[];
  union: [number, number, number, number] | null;
  /** Four numbers a box (x0, y0, x1, y1), for drawing only: read from the document's centres. */
  drawn: Float64Array | null;
}

let keptSelection: KeptSelection | null = null;

function sameIds(a: readonly number[], b: readonly number[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length || a.length > 64) return false;
  return a.every((id, i) => id === b[i]);
}

/** The selection's record for this document state, made again only when either changed. */
function keptFor(editor: Editor, ids: readonly number[]): KeptSelection {
  const k = keptSelection;
  if (k && k.editor === editor && (k.changes === editor.changeCount || held.has(editor)) && sameIds(k.ids, ids)) return k;
  keptSelection = { editor, changes: editor.changeCount, ids, union: null, drawn: null };
  return keptSelection;
}

/** A selection this large has its union asked of the engine in one call, not object by object. */
const MANY_SELECTED = 64;
/**
 * With more of its objects than this in view the selection shows its box
 * and handles only: a box around each of them would cover the drawing, and
 * stroking them costs more than the frame.
 */
export const MAX_OBJECT_BOXES = 10_000;

/** How many of the boxes (four numbers each) meet the area. */
function boxesInView(drawn: Float64Array, area: Box): number {
  let n = 0;
  for (let k = 0; k + 3 < drawn.length; k += 4) {
    if (drawn[k] <= area[2] && drawn[k + 2] >= area[0] && drawn[k + 1] <= area[3] && drawn[k + 3] >= area[1]) n++;
  }
  return n;
}

/** The box around the selection's boxes (no drag matrix), kept until the selection or the document changes. */
export function selectionUnion(editor: Editor, ids: readonly number[]): [number, number, number, number] | null {
  const k = keptFor(editor, ids);
  if (k.union === null && ids.length) {
    if (ids.length < MANY_SELECTED) {
      k.union = unionBox(selectionBoxes({ editor, selection: ids, dragMatrix: null }));
    } else {
      const b = editor.selectionBounds(ids);
      k.union = b && b.length === 4 ? [b[0], b[1], b[2], b[3]] : null;
    }
  }
  return k.union;
}

/** Every selected object's box as drawn, from the centres the frame reads anyway (one engine call for all). */
function drawnBoxes(editor: Editor, ids: readonly number[]): Float64Array {
  const k = keptFor(editor, ids);
  if (k.drawn) return k.drawn;
  const facts = documentFacts(editor);
  const { centers } = facts;
  const at = centerAt(facts);
  const out = new Float64Array(ids.length * 4);
  let n = 0;
  for (const id of ids) {
    const j = at.get(id);
    if (j === undefined) continue;
    const cx = centers[j + 1], cy = centers[j + 2], hw = centers[j + 3] / 2, hh = centers[j + 4] / 2;
    out[n++] = cx - hw;
    out[n++] = cy - hh;
    out[n++] = cx + hw;
    out[n++] = cy + hh;
  }
  k.drawn = out.subarray(0, n);
  return k.drawn;
}

function drawSelection(ctx: Ctx, f: FrameInput): void {
  if (f.selection.length === 0) return;
  const m = f.dragMatrix;
  const still = selectionUnion(f.editor, f.selection);
  if (!still) return;
  const { scale, tx, ty } = f.view;
  const sc = (b: readonly number[]) => [b[0] * scale + tx, b[1] * scale + ty, b[2] * scale + tx, b[3] * scale + ty];
  ctx.strokeStyle = ACCENT;
  ctx.lineWidth = 1;
  ctx.setLineDash([4, 3]);
  let union = still;
  if (f.selection.length < MANY_SELECTED) {
    const boxes = selectionBoxes(f);
    for (const b of boxes) {
      const [x0, y0, x1, y1] = sc(b);
      ctx.strokeRect(x0, y0, x1 - x0, y1 - y0);
    }
    if (m) union = unionBox(boxes) ?? still;
  } else if (boxesInView(drawnBoxes(f.editor, f.selection), shownArea(f)) <= MAX_OBJECT_BOXES) {
    const drawn = drawnBoxes(f.editor, f.selection);
    const shift = m && isTranslation(m) ? m : null;
    if (!m || shift) {
      // The boxes at rest as one kept picture, laid on where a move has taken them (to a whole device pixel).
      const r = f.dpr;
      ctx.save();
      ctx.setTransform(1, 0, 0, 1, shift ? Math.round(shift[4] * scale * r) : 0, shift ? Math.round(shift[5] * scale * r) : 0);
      ctx.drawImage(outlinePicture(f, drawn), 0, 0);
      ctx.restore();
    } else {
      strokeBoxes(ctx, drawn, f.view, m);
    }
    if (m) union = shift ? [still[0] + shift[4], still[1] + shift[5], still[2] + shift[4], still[3] + shift[5]]
      : movedUnion(f, m) ?? still;
  } else if (m) {
    union = isTranslation(m) ? [still[0] + m[4], still[1] + m[5], still[2] + m[4], still[3] + m[5]] : movedUnion(f, m) ?? still;
  }
  ctx.setLineDash([]);
  for (const [h, [hx, hy]] of handlePoints(sc(union))) {
    ctx.fillStyle = '#ffffff';
    ctx.beginPath();
    if (h === 'ne') ctx.arc(hx, hy, 4.5, 0, Math.PI * 2);
    else ctx.rect(hx - HANDLE_PX / 2, hy - HANDLE_PX / 2, HANDLE_PX, HANDLE_PX);
    ctx.fill();
    ctx.stroke();
  }
}

/** One path of every box, stroked once: each box still starts its own dash pattern. */
function strokeBoxes(ctx: Ctx, drawn: Float64Array, view: ViewTransform, m: Readonly<Affine> | null, area?: Box): void {
  const { scale, tx, ty } = view;
  ctx.beginPath();
  for (let k = 0; k + 3 < drawn.length; k += 4) {
    let x0 = drawn[k], y0 = drawn[k + 1], x1 = drawn[k + 2], y1 = drawn[k + 3];
    if (area && !(x0 <= area[2] && x1 >= area[0] && y0 <= area[3] && y1 >= area[1])) continue;
    if (m) [x0, y0, x1, y1] = movedBox(m, x0, y0, x1, y1);
    ctx.rect(x0 * scale + tx, y0 * scale + ty, (x1 - x0) * scale, (y1 - y0) * scale);
  }
  ctx.stroke();
}

let keptOutlines: { drawn: Float64Array; key: string; canvas: HTMLCanvasElement } | null = null;

/** The dashed boxes of a large selection at rest, painted again only when they or the view changed. */
function outlinePicture(f: FrameInput, drawn: Float64Array): HTMLCanvasElement {
  const { scale, tx, ty } = f.view;
  const key = [scale, tx, ty, f.width, f.height, f.dpr].join('|');
  if (keptOutlines && keptOutlines.drawn === drawn && keptOutlines.key === key) return keptOutlines.canvas;
  const canvas = keptOutlines?.canvas ?? document.createElement('canvas');
  sizeBackingStore(canvas, f.width, f.height, f.dpr);
  const ctx = canvas.getContext('2d')!;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.setTransform(f.dpr, 0, 0, f.dpr, 0, 0);
  ctx.strokeStyle = ACCENT;
  ctx.lineWidth = 1;
  ctx.setLineDash([4, 3]);
  strokeBoxes(ctx, drawn, f.view, null, shownArea(f));
  keptOutlines = { drawn, key, canvas };
  return canvas;
}

/** The union of the selection's boxes under a scale or rotate matrix, box by box. */
function movedUnion(f: FrameInput, m: Readonly<Affine>): [number, number, number, number] | null {
  let u: [number, number, number, number] | null = null;
  for (const id of f.selection) {
    const b = boundsOf(f.editor, id);
    if (!b || b.length < 4) continue;
    const box = movedBox(m, b[0], b[1], b[2], b[3]);
    u = u ? [Math.min(u[0], box[0]), Math.min(u[1], box[1]), Math.max(u[2], box[2]), Math.max(u[3], box[3])] : box;
  }
  return u;
}

function drawMarquee(ctx: Ctx, f: FrameInput): void {
  const m = f.marquee;
  if (!m) return;
  const { scale, tx, ty } = f.view;
  const x0 = Math.min(m.x0, m.x1) * scale + tx, y0 = Math.min(m.y0, m.y1) * scale + ty;
  const w = Math.abs(m.x1 - m.x0) * scale, h = Math.abs(m.y1 - m.y0) * scale;
  ctx.fillStyle = 'rgba(47,123,255,0.12)';
  ctx.fillRect(x0, y0, w, h);
  ctx.strokeStyle = ACCENT;
  ctx.setLineDash(m.node || m.touching ? [4, 3] : []);
  ctx.strokeRect(x0, y0, w, h);
  ctx.setLineDash([]);
  if (!m.node && w > 40 && h > 20) {
    ctx.font = '11px sans-serif';
    ctx.fillStyle = ACCENT;
    ctx.fillText(marqueeLabel(m), x0, y0 - 4);
  }
}

export function marqueeLabel(m: Pick<Marquee, 'touching' | 'adding'>): string {
  return (m.touching ? 'Touching' : 'Enclosed') + (m.adding ? ' + add' : '');
}

function drawOpenEnds(ctx: Ctx, f: FrameInput, ends: Float64Array): void {
  const { scale, tx, ty } = f.view;
  ctx.lineWidth = 1.5;
  ctx.strokeStyle = '#e11d48';
  if (f.showOpenEnds) {
    ctx.fillStyle = '#ffffff';
    for (let k = 0; k + 2 < ends.length; k += 3) {
      ctx.beginPath();
      ctx.arc(ends[k + 1] * scale + tx, ends[k + 2] * scale + ty, 3, 0, Math.PI * 2);
      ctx.fill();
      ctx.stroke();
    }
  }
  if (f.snappedEnd) {
    ctx.fillStyle = '#e11d48';
    ctx.beginPath();
    ctx.arc(f.snappedEnd[0] * scale + tx, f.snappedEnd[1] * scale + ty, 4.5, 0, Math.PI * 2);
    ctx.fill();
  }
}

/** What a painting of tiles shows besides the items. */
export interface TilePaint {
  /** The artboard and the grid under the items. */
  board: boolean;
  /** The outlines past the artboard's edges over the items: of every item, of the still ones only, or none. */
  outlines: 'all' | 'still' | null;
  /** Only the items of the list from `from` to `to` (exclusive). */
  from?: number;
  to?: number;
  /** Items that a drag moved: left out of the tiles of their rest and painted, moved, in the tiles they reach. */
  moving?: MovingTiles | null;
  /** Clears each tile first (the default); without, the tiles are painted over what the canvas holds. */
  clear?: boolean;
  /** Without `moving`: the items a drag moves, whose outlines 'still' leaves out. */
  movingIds?: ReadonlySet<number>;
  /**
   * A picture of the items before `from` (and the artboard) painted tile by tile: each tile starts from its
   * pixels instead of painting those items again.
   */
  base?: HTMLCanvasElement | null;
}

export interface MovingTiles {
  ids: ReadonlySet<number>;
  /** By tile, the indices of the moving items painted there (ascending). */
  byTile: ReadonlyMap<number, readonly number[]>;
  /** Every tile a moving item covers at rest or where the drag took it. */
  dirty: ReadonlySet<number>;
  /** Some moving item may reach past an artboard edge where the drag took it. */
  crossing: boolean;
}

/**
 * Where the moving items lie at rest and where the drag matrix takes them,
 * in tiles; null when one of them has no box that can be told (the frame
 * then paints whole).
 */
export function movingTiles(f: FrameInput, doc: Affine, grid: TileGrid): MovingTiles | null {
  const { ids, at } = movingOf(f);
  const byTile = new Map<number, number[]>();
  const dirty = new Set<number>();
  const m = f.dragMatrix;
  const w = f.editor.width, h = f.editor.height;
  let crossing = false;
  for (const i of at) {
    const box = itemExtent(f.items[i]);
    if (!box) return null;
    forTilesOf(grid, deviceBox(box, doc), (t) => dirty.add(t));
    const moved = m ? movedBox(m, box[0], box[1], box[2], box[3]) : box;
    if (!crossing) crossing = !(moved[0] >= 0 && moved[1] >= 0 && moved[2] <= w && moved[3] <= h);
    forTilesOf(grid, deviceBox(moved, doc), (t) => {
      dirty.add(t);
      let list = byTile.get(t);
      if (!list) byTile.set(t, list = []);
      list.push(i);
    });
  }
  return { ids, byTile, dirty, crossing };
}

const NO_IDS: ReadonlySet<number> = new Set();

/**
 * Paints the given tiles afresh, each alone under a clip of its square:
 * cleared, the artboard, the items that reach it in order, the outlines
 * past the artboard's edges.
 */
export function paintTiles(ctx: Ctx, f: FrameInput, doc: Affine, index: TileIndex, tiles: Iterable<number>,
  p: TilePaint): void {
  runJobs(tileJobs(ctx, f, doc, index, tiles, p), startOf());
}

/** Items of a range painted whole between looks at the clock. */
const ITEMS_A_STEP = 32;

/**
 * The painting of `paintTiles` as jobs, to be done at once or a part at a
 * time across frames (a picture of a very large drawing).
 */
export function tileJobs(ctx: Ctx, f: FrameInput, doc: Affine, index: TileIndex, tiles: Iterable<number>,
  p: TilePaint): PaintJob[] {
  const from = p.from ?? 0, to = p.to ?? f.items.length;
  const heavy = index.heavy.filter((i) => i >= from && i < to);
  const all = [...tiles];
  if (heavy.length === 0) return [tileRun(ctx, f, doc, index, all, p)];
  // Heavy items are painted whole between runs of tiles (callers paint every tile of such a picture), the
  // outlines over all of them last.
  const jobs: PaintJob[] = [];
  const ids = p.moving?.ids ?? p.movingIds ?? NO_IDS;
  let start = from;
  for (let k = 0; k <= heavy.length; k++) {
    const h = k < heavy.length ? heavy[k] : to;
    // An empty run between two heavy items paints nothing; the first still clears and lays the artboard.
    if (h > start || start === from) {
      jobs.push(tileRun(ctx, f, doc, index, all, { ...p, from: start, to: h, outlines: null,
        board: p.board && start === from, clear: start === from ? p.clear : false, moving: null }));
    }
    if (h < to) {
      // Heavy items next to each other are painted in one go.
      let last = h;
      while (k + 1 < heavy.length && heavy[k + 1] === last + 1) last = heavy[++k];
      jobs.push({ count: last + 1 - h, step: ITEMS_A_STEP, paint: (a, b) => {
        ctx.save();
        drawItems(ctx, f, doc, h + a, h + b, ids);
        ctx.restore();
      } });
      start = last + 1;
    } else start = h + 1;
  }
  if (p.outlines) {
    const outlines = p.outlines;
    jobs.push(tileRun(ctx, f, doc, index, all, { ...p, board: false, clear: false, itemsless: true }));
    jobs.push({ count: 1, paint: () => drawOffArtboard(ctx, { ...f, items: heavy.map((i) => f.items[i]) }, doc,
      outsideOf(f.editor), ids, outlines) });
  }
  return jobs;
}

/** Items of a tile painted between looks at the clock. */
const TILE_ITEMS_A_STEP = 64;

/**
 * Tiles painted alone, a unit for each tile or, in a tile of many items,
 * for each few of them (each under the tile's clip again: the same calls in
 * the same order, so the same pixels).
 */
function tileRun(ctx: Ctx, f: FrameInput, doc: Affine, index: TileIndex, tiles: readonly number[],
  p: TilePaint & { itemsless?: boolean }): PaintJob {
  const outside = p.outlines ? outsideOf(f.editor) : NO_IDS;
  const moving = p.moving ?? null;
  const ids = moving?.ids ?? p.movingIds ?? NO_IDS;
  // Outlines only when something reaches past an edge: the still objects that do, or a moved one that may.
  const outlines = p.outlines && (outside.size > 0 ||
    (p.outlines === 'all' && (moving ? moving.crossing : !!f.dragMatrix && ids.size > 0))) ? p.outlines : null;
  const from = p.from ?? 0, to = p.to ?? f.items.length;
  const ranged = from > 0 || to < f.items.length;
  const listOf = (t: number): readonly number[] => {
    let list: readonly number[] = index.of(t);
    if (ranged) list = list.filter((i) => i >= from && i < to);
    if (moving) {
      const here = moving.byTile.get(t);
      list = list.filter((i) => !ids.has(f.items[i].id));
      if (here) list = mergeAscending(list, here);
    }
    return p.itemsless ? [] : list;
  };
  const lists = tiles.map(listOf);
  // The first unit of each tile, and past the last.
  const starts = new Array<number>(tiles.length + 1);
  starts[0] = 0;
  for (let k = 0; k < tiles.length; k++) starts[k + 1] = starts[k] + Math.max(1, Math.ceil(lists[k].length / TILE_ITEMS_A_STEP));
  const paintUnit = (k: number, part: number) => {
    const t = tiles[k], list = lists[k];
    const last = starts[k + 1] - starts[k] - 1;
    const [x, y, w, h] = tileRect(index.grid, t);
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
    if (part === 0) {
      if (p.clear !== false) ctx.clearRect(x, y, w, h);
      // The tile of a picture of what lies under the range, painted tile by tile as here: its pixels exactly.
      if (p.base) ctx.drawImage(p.base, x, y, w, h, x, y, w, h);
      if (p.board) drawBoard(ctx, f, doc);
    }
    const some = list.slice(part * TILE_ITEMS_A_STEP, (part + 1) * TILE_ITEMS_A_STEP);
    if (some.length) drawItems(ctx, { ...f, items: some.map((i) => f.items[i]) }, doc, 0, some.length, ids);
    if (outlines && part === last) {
      // The outlines lie over every item, those of the tile outside the range included (moving ones where
      // the drag took them).
      const whole = index.of(t);
      const all = moving ? mergeAscending(whole.filter((i) => !ids.has(f.items[i].id)), moving.byTile.get(t) ?? [])
        : whole;
      if (all.length) drawOffArtboard(ctx, { ...f, items: all.map((i) => f.items[i]) }, doc, outside, ids, outlines);
    }
    ctx.restore();
  };
  let k = 0;
  return { count: starts[tiles.length], paint: (a, b) => {
    for (let u = a; u < b; u++) {
      while (starts[k + 1] <= u) k++;
      while (starts[k] > u) k--;
      paintUnit(k, u - starts[k]);
    }
  } };
}

/** Every tile of a grid. */
export function allTiles(grid: TileGrid): number[] {
  return Array.from({ length: grid.cols * grid.rows }, (_, t) => t);
}

/** One whole frame, every item painted afresh (tile by tile, as the kept pictures are). */
export function drawFrame(canvas: HTMLCanvasElement, f: FrameInput): FrameTargets | null {
  const ctx = clearedContext(canvas, f);
  if (!ctx) return null;
  const doc = docMatrix(f);
  const moving = movingIds(f);
  const index = new TileIndex(f.items, doc, canvas.width, canvas.height);
  const tiles = allTiles(index.grid);
  const found = f.livePath || index.heavy.length ? null : movingTiles(f, doc, index.grid);
  let targets: FrameTargets;
  if (found) {
    paintTiles(ctx, f, doc, index, tiles, { board: true, outlines: 'all', moving: found });
    targets = drawOverItems(ctx, f, doc, moving, 'none');
  } else {
    // A node drag's outline (or a moving item whose box cannot be told) may reach anywhere: the items under
    // it as tiles, it whole, the items over it as tiles, as the kept pictures of such a drag show them.
    const { first, last } = movingOf(f);
    const a = first < 0 ? f.items.length : first, b = first < 0 ? f.items.length : last + 1;
    paintTiles(ctx, f, doc, index, tiles, { board: true, outlines: null, to: a });
    drawItems(ctx, f, doc, a, b, moving);
    paintTiles(ctx, f, doc, index, tiles, { board: false, outlines: 'still', from: b, clear: false });
    targets = drawOverItems(ctx, f, doc, moving, 'moving');
  }
  f.paths.sweep();
  return targets;
}

interface RulerInput {
  view: ViewTransform; width: number; height: number; dpr: number; unit: Unit; theme: Theme; pointer: Point | null;
}

/** Each ruler's ticks and labels as last painted, and what they were painted for. */
const keptRulers = new WeakMap<HTMLCanvasElement, { key: string; picture: HTMLCanvasElement; pointer: number | null }>();

/**
 * A ruler along the top (horizontal) or the left edge. Its ticks and labels
 * are kept as a bitmap while the view, the size, the unit and the theme stay
 * (all of a drag): a frame lays that on and draws the pointer's mark over it.
 */
export function drawRuler(canvas: HTMLCanvasElement, side: 'top' | 'left', f: RulerInput): void {
  const horizontal = side === 'top';
  const w = horizontal ? f.width : RULER_PX, h = horizontal ? RULER_PX : f.height;
  const { scale, tx, ty } = f.view;
  const t = f.theme;
  // A label font that finished loading paints the labels again.
  const fonts = typeof document !== 'undefined' ? document.fonts?.status ?? '' : '';
  const key = [side, scale, tx, ty, w, h, f.dpr, f.unit, t.panel, t.muted, t.rulerMinor, t.rulerMajor, fonts].join('|');
  const mark = f.pointer ? Math.round(horizontal ? f.pointer[0] : f.pointer[1]) : null;
  let kept = keptRulers.get(canvas);
  sizeBackingStore(canvas, w, h, f.dpr);
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  // The same ruler with the pointer's mark in the same place: nothing to draw.
  if (kept && kept.key === key && kept.pointer === mark && canvas.width === kept.picture.width &&
    canvas.height === kept.picture.height) return;
  if (!kept || kept.key !== key) {
    let picture = kept?.picture;
    if (!picture) {
      picture = document.createElement('canvas');
      // Named after its ruler, for whoever looks at the page's canvases (the page tests' draw recorder does).
      picture.className = `pm-ruler-${side}-scale`;
    }
    sizeBackingStore(picture, w, h, f.dpr);
    const g = picture.getContext('2d');
    if (!g) return;
    paintRulerScale(g, horizontal, w, h, f);
    kept = { key, picture, pointer: null };
    keptRulers.set(canvas, kept);
  }
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.drawImage(kept.picture, 0, 0);
  kept.pointer = mark;
  if (mark !== null) {
    ctx.setTransform(f.dpr, 0, 0, f.dpr, 0, 0);
    ctx.lineWidth = 1;
    ctx.strokeStyle = ACCENT;
    ctx.beginPath();
    const s = mark + 0.5;
    if (horizontal) { ctx.moveTo(s, 0); ctx.lineTo(s, RULER_PX); } else { ctx.moveTo(0, s); ctx.lineTo(RULER_PX, s); }
    ctx.stroke();
  }
}

/** A ruler's panel, ticks and labels on a cleared context of its size. */
function paintRulerScale(ctx: CanvasRenderingContext2D, horizontal: boolean, w: number, h: number, f: RulerInput): void {
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  ctx.setTransform(f.dpr, 0, 0, f.dpr, 0, 0);
  ctx.fillStyle = f.theme.panel;
  ctx.fillRect(0, 0, w, h);
  ctx.font = '10px Inter, system-ui, sans-serif';
  const { major, minor } = rulerSteps(f.unit, f.view.scale);
  const scale = f.view.scale, t = horizontal ? f.view.tx : f.view.ty;
  const length = horizontal ? f.width : f.height;
  const v0 = -t / scale, v1 = (length - t) / scale;
  const tick = (v: number, len: number) => {
    const s = Math.round(v * scale + t) + 0.5;
    if (horizontal) { ctx.moveTo(s, RULER_PX); ctx.lineTo(s, RULER_PX - len); }
    else { ctx.moveTo(RULER_PX, s); ctx.lineTo(RULER_PX - len, s); }
  };
  ctx.lineWidth = 1;
  ctx.strokeStyle = f.theme.rulerMinor;
  ctx.beginPath();
  forEachStep(Math.floor(v0 / minor), Math.floor(v1 / minor), (i) => { if (i % 5) tick(i * minor, 4); });
  ctx.stroke();
  ctx.strokeStyle = f.theme.rulerMajor;
  ctx.fillStyle = f.theme.muted;
  ctx.beginPath();
  forEachStep(Math.floor(v0 / major), Math.floor(v1 / major), (i) => {
    const v = i * major;
    tick(v, 9);
    const s = v * scale + t;
    const label = rulerLabel(v, f.unit);
    if (horizontal) {
      ctx.fillText(label, s + 3, 9);
    } else {
      ctx.save();
      ctx.translate(9, s - 3);
      ctx.rotate(-Math.PI / 2);
      ctx.fillText(label, 0, 0);
      ctx.restore();
    }
  });
  ctx.stroke();
}
