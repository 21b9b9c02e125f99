// The Cut preview's drawing: job points turned back from the machine's frame
// onto a 680 × 480 area, park labels placed beside their parks, and the tool
// sequence sentences.
import type { PackedToolpath } from '../../bridge/packedToolpath';
import { type JobTool, objectList, shortName, stepNumber, toolTitle } from '../../canvas/toolNames';

export const AREA_W = 680;
export const AREA_H = 480;
/** Largest backing side of the lines' canvas, so a very wide window cannot ask for an unbounded bitmap. */
export const MAX_CANVAS_SIDE = 4096;

/**
 * Device pixels per drawing unit for the lines' canvas in a frame `cssWidth`
 * wide (the frame keeps the drawing's proportions): 0 while it is not laid
 * out, so nothing is painted until it is.
 */
export function canvasScale(cssWidth: number, devicePixelRatio: number): number {
  if (!(cssWidth > 0)) return 0;
  const dpr = devicePixelRatio > 0 && Number.isFinite(devicePixelRatio) ? devicePixelRatio : 1;
  return Math.min((cssWidth / AREA_W) * dpr, MAX_CANVAS_SIDE / AREA_W);
}
const MARGIN = 36;
const LINE_H = 14;
const CHAR_W = 5.6;
const MAX_LABEL = 44;

export type Pt = [number, number];

export interface TurnOptions {
  rotate?: unknown;
  flip_y?: unknown;
  flip_x?: unknown;
  cut_mode?: unknown;
}

/** A tool with its optional keys read as null. */
export function normalTool(t: JobTool): JobTool {
  return { label: t.label, color: t.color ?? null, head: t.head ?? null, objects: t.objects ?? [] };
}

export function turnBack([x, y]: Pt, o: TurnOptions): Pt {
  let p: Pt;
  switch (o.rotate) {
    case 'cw90': p = [-y, x]; break;
    case 'cw180': p = [-x, -y]; break;
    case 'cw270': p = [y, -x]; break;
    default: p = [x, y];
  }
  if (o.flip_y === true) p = [p[0], -p[1]];
  if (o.flip_x === true) p = [-p[0], p[1]];
  return p;
}

export interface LabelLine {
  text: string;
  color: string | null;
  swatchX: number;
  textX: number;
  baseline: number;
}

export interface LabelBlock {
  x: number;
  y: number;
  left: boolean;
  lines: LabelLine[];
}

/**
 * The job's lines as the answer holds them, read in place: segment i runs
 * over points starts[i] .. starts[i + 1] - 1 of `xy` (x, y interleaved),
 * its pen down when bit 0 of flags[i] is set.
 */
export interface JobLines {
  xy: Float64Array;
  starts: Uint32Array;
  flags: Uint8Array;
}

export const isDraw = (lines: JobLines, i: number): boolean => (lines.flags[i] & 1) === 1;
/** Segments of fewer than two points are counted but not drawn. */
export const isDrawn = (lines: JobLines, i: number): boolean => lines.starts[i + 1] - lines.starts[i] >= 2;

/**
 * A `plot_preview` answer summed up once: its lines stay the answer's own
 * arrays, so a long job costs no copy and no object per point, and turning
 * or re-centring it only changes a transform.
 */
export interface DecodedToolpath {
  /** In the machine's frame, as answered. */
  lines: JobLines;
  /** [minX, minY, maxX, maxY] of the drawn points, or null with none drawn. */
  box: [number, number, number, number] | null;
  parks: { at: Pt; tool: JobTool }[];
  page: Pt[];
  /** The job's tools, optional keys read as null. */
  tools: JobTool[];
  /** Every segment's tool change in job order, drawn or not. */
  changes: JobTool[];
  drawCount: number;
  travelCount: number;
}

/** Reads the packed answer's counts, box and parks; its points are left where they lie. */
export function decodeToolpath(tp: PackedToolpath): DecodedToolpath {
  const { xy, starts, flags } = tp;
  const lines: JobLines = { xy, starts, flags };
  const n = flags.length;
  let drawCount = 0;
  let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
  for (let i = 0; i < n; i++) {
    if (isDraw(lines, i)) drawCount++;
    if (!isDrawn(lines, i)) continue;
    for (let j = starts[i] * 2, to = starts[i + 1] * 2; j < to; j += 2) {
      const x = xy[j], y = xy[j + 1];
      if (x < minX) minX = x;
      if (x > maxX) maxX = x;
      if (y < minY) minY = y;
      if (y > maxY) maxY = y;
    }
  }
  const changes = tp.changes.map((c) => normalTool(c.tool));
  const parks: { at: Pt; tool: JobTool }[] = [];
  tp.changes.forEach((c, k) => {
    const last = starts[c.segment + 1] - 1;
    if (last - starts[c.segment] >= 1) parks.push({ at: [xy[last * 2], xy[last * 2 + 1]], tool: changes[k] });
  });
  return {
    lines, box: minX <= maxX ? [minX, minY, maxX, maxY] : null, parks, page: tp.page,
    tools: tp.tools.map(normalTool), changes, drawCount, travelCount: n - drawCount,
  };
}

/** A 2-D affine map as a canvas takes it: x' = a x + c y + e, y' = b x + d y + f. */
export type Affine = [number, number, number, number, number, number];

export function mapPoint([a, b, c, d, e, f]: Affine, [x, y]: Pt): Pt {
  return [a * x + c * y + e, b * x + d * y + f];
}

export interface Layout {
  /** In the machine's frame; `transform` takes them onto the drawing area. */
  lines: JobLines;
  /** Machine frame to drawing area, the turn back included. */
  transform: Affine;
  outline: Pt[] | null;
  origin: Pt;
  parks: { at: Pt; tool: JobTool }[];
  labels: LabelBlock[];
  drawCount: number;
  travelCount: number;
}

export function clipLabel(text: string): string {
  return text.length > MAX_LABEL ? `${text.slice(0, MAX_LABEL - 1)}…` : text;
}

/** Places one block of label lines beside a park at (x, y). */
export function placeLabels(x: number, y: number, lines: { text: string; color: string | null }[]): LabelBlock {
  const anyColor = lines.some((l) => l.color);
  const width = Math.max(...lines.map((l) => l.text.length)) * CHAR_W + (anyColor ? 12 : 0);
  const left = x + 10 + width > AREA_W - 4;
  let first = y + 4;
  if (first + (lines.length - 1) * LINE_H > AREA_H - 6) first = AREA_H - 6 - (lines.length - 1) * LINE_H;
  if (first - 11 < 2) first = 13;
  return {
    x, y, left,
    lines: lines.map((l, i) => ({
      text: l.text, color: l.color, baseline: first + i * LINE_H,
      swatchX: left ? x - 18 : x + 10,
      textX: left ? x - 10 - (l.color ? 12 : 0) : x + 10 + (l.color ? 12 : 0),
    })),
  };
}

export function layoutToolpath(tp: DecodedToolpath, o: TurnOptions): Layout {
  // The turn is a signed swap of the axes: a box turns into a box, and
  // every point follows by one linear map.
  const [ra, rb] = turnBack([1, 0], o);
  const [rc, rd] = turnBack([0, 1], o);
  const origin = turnBack([0, 0], o);
  const outline = o.cut_mode === 'artboard' && tp.page.length ? tp.page.map((p) => turnBack(p, o)) : null;
  let minX = origin[0], minY = origin[1], maxX = origin[0], maxY = origin[1];
  const cover = (p: Pt) => {
    minX = Math.min(minX, p[0]); maxX = Math.max(maxX, p[0]);
    minY = Math.min(minY, p[1]); maxY = Math.max(maxY, p[1]);
  };
  if (tp.box) {
    const [x0, y0, x1, y1] = tp.box;
    cover(turnBack([x0, y0], o));
    cover(turnBack([x1, y1], o));
  }
  for (const p of outline ?? []) cover(p);
  const w = Math.max(maxX - minX, 1e-6);
  const h = Math.max(maxY - minY, 1e-6);
  const scale = Math.min((AREA_W - 2 * MARGIN) / w, (AREA_H - 2 * MARGIN) / h);
  // Centred on the box's own middle: a box of no width (an empty job) would
  // otherwise land its only point off centre by half the clamped extent.
  const e = AREA_W / 2 - ((minX + maxX) / 2) * scale;
  const f = AREA_H / 2 - ((minY + maxY) / 2) * scale;
  const turned: Affine = [scale, 0, 0, scale, e, f];
  const transform: Affine = [ra * scale, rb * scale, rc * scale, rd * scale, e, f];
  const mappedParks = tp.parks.map((p) => ({ at: mapPoint(transform, p.at), tool: p.tool }));
  const groups = new Map<string, { at: Pt; tools: JobTool[] }>();
  for (const p of mappedParks) {
    const key = `${Math.round(p.at[0] * 2)},${Math.round(p.at[1] * 2)}`;
    const g = groups.get(key) ?? { at: p.at, tools: [] };
    g.tools.push(p.tool);
    groups.set(key, g);
  }
  const labels = [...groups.values()].map((g) => placeLabels(g.at[0], g.at[1], g.tools.map((t) => ({
    text: clipLabel(`${stepNumber(tp.tools, t)}. ${shortName(t, 3)}`), color: t.color ?? null,
  }))));
  return {
    lines: tp.lines, transform, outline: outline ? outline.map((p) => mapPoint(turned, p)) : null,
    origin: mapPoint(turned, origin), parks: mappedParks, labels, drawCount: tp.drawCount, travelCount: tp.travelCount,
  };
}

export function joinAnd(items: readonly string[]): string {
  if (items.length <= 1) return items.join('');
  return `${items.slice(0, -1).join(', ')} and ${items[items.length - 1]}`;
}

export interface Sequence {
  /** The tools loaded before pressing Cut. */
  first: JobTool[];
  /** Every tool in order, as "{title}: {objects}" or the title alone. */
  steps: { n: number; tool: JobTool; text: string }[];
  /** The pause sentence, or null with a single tool. */
  pauses: string | null;
}

export function toolSequence({ tools, changes }: Pick<DecodedToolpath, 'tools' | 'changes'>): Sequence {
  const changed = (t: JobTool) => changes.some((c) => stepNumber([c], t) === 1);
  const first = tools.filter((t) => !changed(t));
  const steps = tools.map((t, i) => {
    const list = objectList(t);
    return { n: i + 1, tool: t, text: list ? `${toolTitle(t)}: ${list}` : toolTitle(t) };
  });
  let pauses: string | null = null;
  if (tools.length > 1) {
    if (changes.length === 0) pauses = 'A tool in each head, so the job never stops.';
    else if (changes.length === tools.length - 1) pauses = 'The job pauses with the head clear of the work before each change.';
    else {
      const ns = changes.map((c) => String(stepNumber(tools, c)));
      pauses = ns.length === 1
        ? `The job pauses with the heads clear of the work before step ${ns[0]}.`
        : `The job pauses with the heads clear of the work before steps ${joinAnd(ns)}.`;
    }
  }
  return { first, steps, pauses };
}
