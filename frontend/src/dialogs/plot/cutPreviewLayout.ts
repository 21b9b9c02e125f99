// The Cut preview's drawing: job points turned back from the machine's frame
// onto a 680 × 480 area, park labels placed beside their parks, and the tool
// sequence sentences.
import { type JobTool, objectList, shortName, stepNumber, toolTitle } from '../../canvas/toolNames';

export const AREA_W = 680;
export const AREA_H = 480;
const MARGIN = 36;
const LINE_H = 14;
const CHAR_W = 5.6;
const MAX_LABEL = 44;

export type Pt = [number, number];

export interface PreviewSegment {
  pen: string;
  points: Pt[];
  tool_change?: JobTool | null;
}

export interface Toolpath {
  segments?: PreviewSegment[];
  page?: Pt[];
  tools?: JobTool[];
}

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

export interface Layout {
  draws: Pt[][];
  travels: Pt[][];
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

export function layoutToolpath(tp: Toolpath, o: TurnOptions): Layout {
  const tools = (tp.tools ?? []).map(normalTool);
  const draws: Pt[][] = [];
  const travels: Pt[][] = [];
  const parks: { at: Pt; tool: JobTool }[] = [];
  let drawCount = 0;
  let travelCount = 0;
  for (const seg of tp.segments ?? []) {
    if (seg.pen === 'down') drawCount++;
    else travelCount++;
    if (!seg.points || seg.points.length < 2) continue;
    const pts = seg.points.map((p) => turnBack(p, o));
    (seg.pen === 'down' ? draws : travels).push(pts);
    if (seg.tool_change) parks.push({ at: pts[pts.length - 1], tool: normalTool(seg.tool_change) });
  }
  const origin = turnBack([0, 0], o);
  const outline = o.cut_mode === 'artboard' && tp.page?.length ? tp.page.map((p) => turnBack(p, o)) : null;
  let minX = origin[0], minY = origin[1], maxX = origin[0], maxY = origin[1];
  const cover = (p: Pt) => {
    minX = Math.min(minX, p[0]); maxX = Math.max(maxX, p[0]);
    minY = Math.min(minY, p[1]); maxY = Math.max(maxY, p[1]);
  };
  for (const list of [...draws, ...travels, outline ?? []]) for (const p of list) cover(p);
  const w = Math.max(maxX - minX, 1e-6);
  const h = Math.max(maxY - minY, 1e-6);
  const scale = Math.min((AREA_W - 2 * MARGIN) / w, (AREA_H - 2 * MARGIN) / h);
  // Centred on the box's own middle: a box of no width (an empty job) would
  // otherwise land its only point off centre by half the clamped extent.
  const midX = (minX + maxX) / 2;
  const midY = (minY + maxY) / 2;
  const map = (p: Pt): Pt => [AREA_W / 2 + (p[0] - midX) * scale, AREA_H / 2 + (p[1] - midY) * scale];
  const mappedParks = parks.map((p) => ({ at: map(p.at), tool: p.tool }));
  const groups = new Map<string, { at: Pt; tools: JobTool[] }>();
  for (const p of mappedParks) {
    const key = `${Math.round(p.at[0] * 2)},${Math.round(p.at[1] * 2)}`;
    const g = groups.get(key) ?? { at: p.at, tools: [] };
    g.tools.push(p.tool);
    groups.set(key, g);
  }
  const labels = [...groups.values()].map((g) => placeLabels(g.at[0], g.at[1], g.tools.map((t) => ({
    text: clipLabel(`${stepNumber(tools, t)}. ${shortName(t, 3)}`), color: t.color ?? null,
  }))));
  return {
    draws: draws.map((l) => l.map(map)), travels: travels.map((l) => l.map(map)),
    outline: outline ? outline.map(map) : null, origin: map(origin), parks: mappedParks, labels,
    drawCount, travelCount,
  };
}

/** One SVG path text for many polylines. */
export function pathData(lines: readonly Pt[][]): string {
  let d = '';
  for (const l of lines) {
    d += `M${l[0][0].toFixed(2)} ${l[0][1].toFixed(2)}`;
    for (let i = 1; i < l.length; i++) d += `L${l[i][0].toFixed(2)} ${l[i][1].toFixed(2)}`;
  }
  return d;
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

export function toolSequence(tp: Toolpath): Sequence {
  const tools = (tp.tools ?? []).map(normalTool);
  const changes = (tp.segments ?? []).filter((s) => s.tool_change).map((s) => normalTool(s.tool_change!));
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
