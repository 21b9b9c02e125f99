// The node tool's and the pen's marks: every anchor as a square and its
// handles as a line and a dot, culled to the viewport. Each kind of mark goes
// into one path per run of subpaths (a traced path has tens of thousands of
// anchors, and a draw call per mark costs more than the rest of the frame). Frames
// lay the marks on from a kept picture, which a node drag mends around the
// anchors it moved; a whole repaint paints them afresh and lays them on alike.
import type { Affine } from '../../engine/records';
import type { Box } from '../extent';
import { sizeBackingStore } from '../frame';
import { changedAnchors, growBox, meetsBox, pixelRegion } from './nodeChanges';
import { handleShown, type Subpath } from './nodes';

type Ctx = CanvasRenderingContext2D;
const NODE_PX = 8;
/** How far a mark reaches from its point, in CSS pixels: the square's half side, its outline and anti-aliasing. */
const MARK_REACH = NODE_PX / 2 + 2;

export interface MarkSetup {
  /** The object's local points to the screen (CSS pixels). */
  map: Readonly<Affine>;
  size: { w: number; h: number };
  /** The selected anchors by subpath. */
  picked: ReadonlyMap<number, ReadonlySet<number>>;
  /** The list `picked` was made from (the store's): the same list, the same selection. */
  selected: readonly unknown[];
  pen: boolean;
}

interface MarkPaths {
  lines: Path2D;
  dots: Path2D;
  plain: Path2D;
  chosen: Path2D;
}

/**
 * Zoomed out, a traced path puts many anchors on one screen pixel: an
 * unselected anchor within a pixel of the last one drawn is left out. Which
 * anchors are drawn, per anchor of one subpath (1 drawn plain, 2 drawn
 * selected, 0 not drawn).
 */
function drawnOf(sp: Subpath, si: number, s: MarkSetup): Uint8Array {
  const [a0, b0, c0, d0, e0, f0] = s.map;
  const { w, h } = s.size;
  const sel = s.picked.get(si);
  const out = new Uint8Array(sp.anchors.length);
  let lastX = Number.NaN, lastY = Number.NaN;
  sp.anchors.forEach((a, ai) => {
    const ax = a0 * a.point[0] + c0 * a.point[1] + e0, ay = b0 * a.point[0] + d0 * a.point[1] + f0;
    if (!(ax >= -10 && ay >= -10 && ax <= w + 10 && ay <= h + 10)) return;
    if (sel?.has(ai)) out[ai] = 2;
    else if (!(Math.abs(ax - lastX) < 1 && Math.abs(ay - lastY) < 1)) {
      out[ai] = 1;
      lastX = ax;
      lastY = ay;
    }
  });
  return out;
}

/** Adds the marks of anchors `from` to `to` (exclusive) of one subpath to the paths. */
function addMarks(paths: MarkPaths, sp: Subpath, drawn: Uint8Array, from: number, to: number, s: MarkSetup): void {
  const [a0, b0, c0, d0, e0, f0] = s.map;
  const { w, h } = s.size;
  const on = (x: number, y: number) => x >= -10 && y >= -10 && x <= w + 10 && y <= h + 10;
  const half = NODE_PX / 2;
  for (let ai = from; ai < to; ai++) {
    const a = sp.anchors[ai];
    const ax = a0 * a.point[0] + c0 * a.point[1] + e0, ay = b0 * a.point[0] + d0 * a.point[1] + f0;
    for (const hp of [a.handleIn, a.handleOut]) {
      if (!hp) continue;
      const hx = a0 * hp[0] + c0 * hp[1] + e0, hy = b0 * hp[0] + d0 * hp[1] + f0;
      if (!handleShown([ax, ay], [hx, hy]) || (!on(ax, ay) && !on(hx, hy))) continue;
      paths.lines.moveTo(ax, ay);
      paths.lines.lineTo(hx, hy);
      paths.dots.moveTo(hx + 3, hy);
      paths.dots.arc(hx, hy, 3, 0, Math.PI * 2);
    }
    if (drawn[ai] === 2) paths.chosen.rect(ax - half, ay - half, NODE_PX, NODE_PX);
    else if (drawn[ai] === 1) paths.plain.rect(ax - half, ay - half, NODE_PX, NODE_PX);
  }
}

/** About how many anchors' marks go into one set of paths. */
const MARK_BATCH = 256;

/** A run of anchors whose marks are painted as one set of paths: parts of subpaths, [subpath, from, to]. */
type Batch = [number, number, number][];

/**
 * The anchors in runs of `MARK_BATCH`, from the nodes' shape alone. The
 * marks are painted run by run, a whole repaint and the mend of a region
 * alike: the rasteriser chooses how to anti-alias a path by its size, so a
 * region painted again must paint the same paths as a whole repaint does,
 * not just the marks inside it.
 */
function batchesOf(nodes: readonly Subpath[]): Batch[] {
  const out: Batch[] = [];
  let batch: Batch = [], count = 0;
  for (let si = 0; si < nodes.length; si++) {
    const n = nodes[si].anchors.length;
    for (let from = 0; from < n;) {
      const to = Math.min(n, from + MARK_BATCH - count);
      batch.push([si, from, to]);
      count += to - from;
      from = to;
      if (count >= MARK_BATCH) {
        out.push(batch);
        batch = [];
        count = 0;
      }
    }
  }
  if (batch.length) out.push(batch);
  return out;
}

/** The marks of the runs `only` accepts (all without it), on a context in CSS pixels. */
function paintMarks(ctx: Ctx, nodes: readonly Subpath[], s: MarkSetup, only?: (batch: Batch) => boolean): void {
  const handleColor = s.pen ? '#2f7bff' : '#8ab4ff';
  ctx.lineWidth = 1;
  ctx.setLineDash([]);
  const drawn = new Map<number, Uint8Array>();
  const drawnIn = (si: number) => {
    let d = drawn.get(si);
    if (!d) drawn.set(si, d = drawnOf(nodes[si], si, s));
    return d;
  };
  for (const batch of batchesOf(nodes)) {
    if (only && !only(batch)) continue;
    const paths = { lines: new Path2D(), dots: new Path2D(), plain: new Path2D(), chosen: new Path2D() };
    for (const [si, from, to] of batch) addMarks(paths, nodes[si], drawnIn(si), from, to, s);
    ctx.strokeStyle = handleColor;
    ctx.stroke(paths.lines);
    ctx.fillStyle = handleColor;
    ctx.fill(paths.dots);
    ctx.fillStyle = '#ffffff';
    ctx.fill(paths.plain);
    ctx.fillStyle = '#2f7bff';
    ctx.fill(paths.chosen);
    ctx.strokeStyle = '#2f7bff';
    ctx.stroke(paths.plain);
    ctx.stroke(paths.chosen);
  }
}

let scratch: HTMLCanvasElement | null = null;

/**
 * Every mark painted afresh and laid on as one picture, as the kept picture
 * is laid on: the white squares and their outlines round their edges a
 * level or two differently drawn straight over the frame, and a whole
 * repaint must show what the frames of a drag show.
 */
export function drawMarks(ctx: Ctx, nodes: readonly Subpath[], s: MarkSetup, dpr: number): void {
  scratch ??= document.createElement('canvas');
  const g = scratch.getContext('2d');
  if (!g) return;
  sizeBackingStore(scratch, s.size.w, s.size.h, dpr);
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.clearRect(0, 0, scratch.width, scratch.height);
  g.setTransform(dpr, 0, 0, dpr, 0, 0);
  paintMarks(g, nodes, s);
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.drawImage(scratch, 0, 0);
  ctx.restore();
}

/** The box of one subpath's marks on the screen (CSS pixels), whether or not they are in view. */
function marksBox(sp: Subpath, s: MarkSetup): Box | null {
  const [a0, b0, c0, d0, e0, f0] = s.map;
  let box: Box | null = null;
  for (const a of sp.anchors) {
    for (const q of [a.point, a.handleIn, a.handleOut]) {
      if (q) box = growBox(box, a0 * q[0] + c0 * q[1] + e0, b0 * q[0] + d0 * q[1] + f0);
    }
  }
  return box && [box[0] - MARK_REACH, box[1] - MARK_REACH, box[2] + MARK_REACH, box[3] + MARK_REACH];
}

interface KeptMarks {
  canvas: HTMLCanvasElement;
  key: string;
  nodes: readonly Subpath[];
  /** Each subpath's marks' box on the screen, for the nodes kept. */
  boxes: (Box | null)[];
  /** The setup the picture shows (its selection). */
  setup: MarkSetup;
  /** Where a mend paints before its region is taken into the picture. */
  scratch?: HTMLCanvasElement;
}

/**
 * The context of a kept canvas or scratch, kept in memory: mends read their
 * pixels back instead of drawing one canvas on another.
 */
function keptContext(canvas: HTMLCanvasElement): Ctx | null {
  return canvas.getContext('2d', { willReadFrequently: true });
}

/** A mend of more than this share of the picture paints it whole. */
const MEND_AREA = 0.5;

/**
 * The marks from a picture kept between frames: laid on as it is while the
 * nodes and the view stay, mended around the anchors that changed (a node
 * drag), painted whole otherwise. The same pixels as `drawMarks` to within a
 * level on anti-aliased edges (the picture is laid on as one image).
 */
export class MarkLayer {
  private kept: KeptMarks | null = null;
  /** Where a frame painting one region takes that region's marks from the picture. */
  private piece: HTMLCanvasElement | null = null;

  /**
   * `key` names everything but the nodes and the selection that the marks
   * depend on (view, size, transform); `region` (device pixels), when only
   * that region of the frame is painted again.
   */
  draw(ctx: Ctx, nodes: readonly Subpath[], s: MarkSetup, dpr: number, key: string, region: Box | null = null): void {
    this.update(nodes, s, dpr, key);
    const k = this.kept;
    if (!k) return;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    if (region) {
      // Only the region's pixels are laid on, through a canvas of their own: laid on as an image, the
      // kept picture would be copied whole at its next mend while the frame still holds it.
      const [x0, y0, x1, y1] = region;
      const w = x1 - x0, h = y1 - y0;
      // Kept between frames and only ever grown (a canvas sized again starts a new context).
      const piece = this.piece ??= document.createElement('canvas');
      if (piece.width < w) piece.width = w;
      if (piece.height < h) piece.height = h;
      piece.getContext('2d')?.putImageData(keptContext(k.canvas)!.getImageData(x0, y0, w, h), 0, 0);
      ctx.drawImage(piece, 0, 0, w, h, x0, y0, w, h);
    } else {
      ctx.drawImage(k.canvas, 0, 0);
    }
    ctx.restore();
  }

  /**
   * Brings the picture up to date with the nodes, before a frame that lays
   * it on: the region it painted again (device pixels), null when nothing
   * changed, 'whole' when it was painted whole.
   */
  update(nodes: readonly Subpath[], s: MarkSetup, dpr: number, key: string): Box | null | 'whole' {
    const w = Math.round(s.size.w * dpr), h = Math.round(s.size.h * dpr);
    const fullKey = `${key}|${w}|${h}|${dpr}`;
    let k = this.kept;
    if (k && k.key === fullKey && k.nodes === nodes && k.setup.selected === s.selected) return null;
    const ctx0 = keptContext(k?.canvas ?? document.createElement('canvas'));
    if (!ctx0) return 'whole';
    if (k && k.key === fullKey) {
      const region = this.mend(k, ctx0, nodes, s, dpr, w, h);
      if (region !== false) return region;
    }
    const canvas = ctx0.canvas as HTMLCanvasElement;
    sizeBackingStore(canvas, s.size.w, s.size.h, dpr);
    ctx0.setTransform(1, 0, 0, 1, 0, 0);
    ctx0.clearRect(0, 0, canvas.width, canvas.height);
    ctx0.setTransform(dpr, 0, 0, dpr, 0, 0);
    paintMarks(ctx0, nodes, s);
    k = { canvas, key: fullKey, nodes, boxes: nodes.map((sp) => marksBox(sp, s)), setup: s };
    this.kept = k;
    return 'whole';
  }

  /** Paints again the part of the picture where the changed anchors' marks were or are; false when that is no help. */
  private mend(k: KeptMarks, ctx: Ctx, nodes: readonly Subpath[], s: MarkSetup, dpr: number, w: number,
    h: number): Box | null | false {
    const moved = changedAnchors(k.nodes, nodes);
    if (!moved) return false;
    // A press that chooses an anchor changes its mark and those the selection gave or took.
    const changed = [...moved];
    if (k.setup.selected !== s.selected) {
      for (const [from, to] of [[k.setup.picked, s.picked], [s.picked, k.setup.picked]]) {
        for (const [si, set] of from) {
          for (const ai of set) if (!to.get(si)?.has(ai) && nodes[si]?.anchors[ai]) changed.push({ si, ai });
        }
      }
    }
    const [a0, b0, c0, d0, e0, f0] = s.map;
    let area: Box | null = null;
    const mark = (q: readonly number[] | null | undefined) => {
      if (q) area = growBox(area, a0 * q[0] + c0 * q[1] + e0, b0 * q[0] + d0 * q[1] + f0);
    };
    const subpaths = new Set<number>();
    for (const { si, ai } of changed) {
      subpaths.add(si);
      for (const list of [k.nodes, nodes]) {
        const a = list[si].anchors[ai];
        mark(a.point);
        mark(a.handleIn);
        mark(a.handleOut);
      }
    }
    // An anchor moved may change which of its neighbours in a crowd are drawn.
    for (const si of subpaths) {
      const was = drawnOf(k.nodes[si], si, k.setup), now = drawnOf(nodes[si], si, s);
      for (let ai = 0; ai < now.length; ai++) {
        if (was[ai] === now[ai]) continue;
        mark(k.nodes[si].anchors[ai].point);
        mark(nodes[si].anchors[ai].point);
      }
    }
    const boxes = k.boxes.slice();
    for (const si of subpaths) boxes[si] = marksBox(nodes[si], s);
    k.nodes = nodes;
    k.boxes = boxes;
    k.setup = s;
    if (!area) return null;
    const [ax0, ay0, ax1, ay1] = area as Box;
    const css: Box = [ax0 - MARK_REACH, ay0 - MARK_REACH, ax1 + MARK_REACH, ay1 + MARK_REACH];
    const region = pixelRegion([css[0] * dpr, css[1] * dpr, css[2] * dpr, css[3] * dpr], 1, w, h);
    if (!region) return null;
    if ((region[2] - region[0]) * (region[3] - region[1]) > MEND_AREA * w * h) return false;
    const seen: Box = [region[0] / dpr, region[1] / dpr, region[2] / dpr, region[3] / dpr];
    // Painted on a canvas of the picture's size and only the region taken: clipped to the region, the
    // marks' arcs and edges would be cut there and round some pixels apart from a whole repaint.
    const [x0, y0, x1, y1] = region;
    k.scratch ??= document.createElement('canvas');
    sizeBackingStore(k.scratch, s.size.w, s.size.h, dpr);
    const g = keptContext(k.scratch);
    if (!g) return false;
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.clearRect(x0, y0, x1 - x0, y1 - y0);
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    // A run is painted when the marks of one of its parts reach into the region; subpaths whose marks
    // lie apart from it are passed over without measuring their parts.
    const [sa0, sb0, sc0, sd0, se0, sf0] = s.map;
    paintMarks(g, nodes, s, (batch) => batch.some(([si, from, to]) => {
      if (!boxes[si] || !meetsBox(boxes[si]!, seen)) return false;
      let part: Box | null = null;
      for (let ai = from; ai < to; ai++) {
        const a = nodes[si].anchors[ai];
        for (const q of [a.point, a.handleIn, a.handleOut]) {
          if (q) part = growBox(part, sa0 * q[0] + sc0 * q[1] + se0, sb0 * q[0] + sd0 * q[1] + sf0);
        }
      }
      return !!part && meetsBox([part[0] - MARK_REACH, part[1] - MARK_REACH, part[2] + MARK_REACH, part[3] + MARK_REACH], seen);
    }));
    // Its pixels are put in place rather than drawn as an image, which would copy the scratch whole at its next mend.
    ctx.putImageData(g.getImageData(x0, y0, x1 - x0, y1 - y0), x0, y0);
    return region;
  }
}
