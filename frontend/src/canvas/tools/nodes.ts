// A path's nodes in screen space for the node tool and the pen: reading
// them, hit tests culled to the viewport, the 15 degree angle guide, the
// segment nearest a point, and the order in which anchors are deleted.
import type { Editor } from '../../engine/editor';
import type { Affine, Point } from '../../engine/records';
import type { NodeRef } from '../../store/state';
import { apply, IDENTITY, invert, toAffine } from '../matrix';

export const NODE_HIT_PX = 7;
export const HANDLE_HIT_PX = 7;
/** A handle this close to its anchor (both axes) is neither drawn nor hit. */
export const HANDLE_HIDDEN_PX = 4;
export const SEGMENT_HIT_PX = 8;
export const SEGMENT_SAMPLES = 21;
export const PEN_CLOSE_PX = 7;

export interface Anchor {
  point: Point;
  handleIn?: Point | null;
  handleOut?: Point | null;
}

export interface Subpath {
  anchors: Anchor[];
  closed: boolean;
}

/** The last answer per engine instance: a press and its frame, or a move and its frame, read it once. */
const lastRead = new WeakMap<Editor, { id: number; changes: number; nodes: Subpath[] }>();

/**
 * The object's subpaths as the engine lists them, dropping anything
 * unreadable. The answer is kept until the engine's next edit (a traced path
 * takes a large part of a frame to read), so callers must not change it.
 */
export function readNodes(editor: Editor, id: number): Subpath[] {
  const kept = lastRead.get(editor);
  if (kept && kept.id === id && kept.changes === editor.changeCount) return kept.nodes;
  const nodes = readNodesNow(editor, id);
  lastRead.set(editor, { id, changes: editor.changeCount, nodes });
  return nodes;
}

/**
 * Moves kept anchors as `moveAnchor` moved them in the engine (handles follow
 * by the same offset), so a node drag need not read the whole path again
 * after every move. Only when those calls were the engine's only edits since
 * the kept answer; otherwise the next read asks the engine.
 */
export function keepMovedAnchors(editor: Editor, id: number, changesBefore: number,
  moved: readonly { si: number; ai: number; x: number; y: number }[]): void {
  const kept = lastRead.get(editor);
  if (!kept || kept.id !== id || kept.changes !== changesBefore || editor.changeCount !== changesBefore + moved.length) return;
  const nodes = kept.nodes.map((sp) => ({ ...sp }));
  const copied = new Set<number>();
  for (const { si, ai, x, y } of moved) {
    const sp = nodes[si];
    const a = sp?.anchors[ai];
    if (!a) { lastRead.delete(editor); return; }
    if (!copied.has(si)) { sp.anchors = [...sp.anchors]; copied.add(si); }
    const dx = x - a.point[0], dy = y - a.point[1];
    const shift = (h: Point | null | undefined): Point | null => (h ? [h[0] + dx, h[1] + dy] : null);
    sp.anchors[ai] = { point: [x, y], handleIn: shift(a.handleIn), handleOut: shift(a.handleOut) };
  }
  lastRead.set(editor, { id, changes: editor.changeCount, nodes });
}

/**
 * Sets a kept handle as `moveHandle` set it in the engine (created when
 * absent; with `mirror` the other handle reflected through the anchor), on
 * the same terms as `keepMovedAnchors`.
 */
export function keepMovedHandle(editor: Editor, id: number, changesBefore: number,
  move: { si: number; ai: number; side: 'in' | 'out'; x: number; y: number; mirror: boolean }): void {
  const kept = lastRead.get(editor);
  if (!kept || kept.id !== id || kept.changes !== changesBefore || editor.changeCount !== changesBefore + 1) return;
  const a = kept.nodes[move.si]?.anchors[move.ai];
  if (!a) { lastRead.delete(editor); return; }
  const nodes = kept.nodes.map((sp, si) => (si === move.si ? { ...sp, anchors: [...sp.anchors] } : sp));
  const set: Point = [move.x, move.y];
  const other: Point = [2 * a.point[0] - move.x, 2 * a.point[1] - move.y];
  const incoming = move.side === 'in';
  nodes[move.si].anchors[move.ai] = {
    point: a.point,
    handleIn: incoming ? set : move.mirror ? other : a.handleIn,
    handleOut: incoming ? (move.mirror ? other : a.handleOut) : set,
  };
  lastRead.set(editor, { id, changes: editor.changeCount, nodes });
}

/** Numbers per anchor in the engine's packed nodes. */
const PACKED_ANCHOR = 7;

/** The nodes from the engine's packed answer (see `Editor.nodesPacked`); what does not add up is left out. */
export function unpackNodes(packed: ArrayLike<number>): Subpath[] {
  const out: Subpath[] = [];
  let i = 0;
  while (i + 2 <= packed.length) {
    const n = packed[i], closed = packed[i + 1] === 1;
    i += 2;
    if (!Number.isInteger(n) || n < 0 || i + n * PACKED_ANCHOR > packed.length) break;
    const anchors: Anchor[] = new Array(n);
    for (let ai = 0; ai < n; ai++, i += PACKED_ANCHOR) {
      const which = packed[i + 2];
      anchors[ai] = { point: [packed[i], packed[i + 1]], handleIn: which & 1 ? [packed[i + 3], packed[i + 4]] : null,
        handleOut: which & 2 ? [packed[i + 5], packed[i + 6]] : null };
    }
    out.push({ anchors, closed });
  }
  return out;
}

function readNodesNow(editor: Editor, id: number): Subpath[] {
  return unpackNodes(editor.nodesPacked(id));
}

export function transformOf(editor: Editor, id: number): Affine {
  return toAffine(editor.objectTransform(id)) ?? IDENTITY;
}

export type NodeHit =
  | { kind: 'handle'; si: number; ai: number; side: 'in' | 'out' }
  | { kind: 'anchor'; si: number; ai: number };

export interface ScreenBox {
  w: number;
  h: number;
}


/** Whether a handle is far enough from its anchor to be drawn and hit. */
export function handleShown(anchor: Point, handle: Point): boolean {
  return !(Math.abs(anchor[0] - handle[0]) < HANDLE_HIDDEN_PX && Math.abs(anchor[1] - handle[1]) < HANDLE_HIDDEN_PX);
}

/**
 * The node under a screen point: handles before anchors, first match in
 * subpath and anchor order. `toScreen` maps the object's local points to the
 * screen; it is applied inline and handles off the viewport are skipped early:
 * traced paths have tens of thousands of anchors and a press must stay quick.
 */
export function nodeAt(nodes: readonly Subpath[], toScreen: Readonly<Affine>, screen: Point,
  viewport: ScreenBox): NodeHit | null {
  const [ma, mb, mc, md, me, mf] = toScreen;
  const [px, py] = screen;
  const margin = 20;
  const handleHit = (a: Anchor, h: Point | null | undefined): boolean => {
    if (!h) return false;
    const hx = ma * h[0] + mc * h[1] + me, hy = mb * h[0] + md * h[1] + mf;
    if (hx < -margin || hy < -margin || hx > viewport.w + margin || hy > viewport.h + margin) return false;
    const dx = hx - px, dy = hy - py;
    if (dx * dx + dy * dy > HANDLE_HIT_PX * HANDLE_HIT_PX) return false;
    const ax = ma * a.point[0] + mc * a.point[1] + me, ay = mb * a.point[0] + md * a.point[1] + mf;
    return !(Math.abs(ax - hx) < HANDLE_HIDDEN_PX && Math.abs(ay - hy) < HANDLE_HIDDEN_PX);
  };
  for (let si = 0; si < nodes.length; si++) {
    const anchors = nodes[si].anchors;
    for (let ai = 0; ai < anchors.length; ai++) {
      const a = anchors[ai];
      if (handleHit(a, a.handleIn)) return { kind: 'handle', si, ai, side: 'in' };
      if (handleHit(a, a.handleOut)) return { kind: 'handle', si, ai, side: 'out' };
    }
  }
  for (let si = 0; si < nodes.length; si++) {
    const anchors = nodes[si].anchors;
    for (let ai = 0; ai < anchors.length; ai++) {
      const q = anchors[ai].point;
      const x = ma * q[0] + mc * q[1] + me, y = mb * q[0] + md * q[1] + mf;
      if (Math.abs(x - px) <= NODE_HIT_PX && Math.abs(y - py) <= NODE_HIT_PX) return { kind: 'anchor', si, ai };
    }
  }
  return null;
}

export interface AngleGuide {
  from: Point;
  to: Point;
  deg: number;
}

/** The point from `from` toward `pointer` on the nearest 15 degree ray, with its angle counted counter-clockwise. */
export function angleGuide(from: Point, pointer: Point): AngleGuide {
  const dx = pointer[0] - from[0], dy = pointer[1] - from[1];
  const len = Math.hypot(dx, dy);
  if (len === 0) return { from: pointer, to: pointer, deg: 0 };
  const step = Math.PI / 12;
  const a = Math.round(Math.atan2(dy, dx) / step) * step;
  const to: Point = [from[0] + len * Math.cos(a), from[1] + len * Math.sin(a)];
  const deg = (((Math.round((-a * 180) / Math.PI) + 360) % 360) + 360) % 360;
  return { from, to, deg };
}

/** The guide among several starts whose point lies nearest the pointer. */
export function nearestGuide(starts: readonly Point[], pointer: Point): AngleGuide | null {
  let best: AngleGuide | null = null, bestD = Infinity;
  for (const s of starts) {
    const g = angleGuide(s, pointer);
    const d = Math.hypot(g.to[0] - pointer[0], g.to[1] - pointer[1]);
    if (d < bestD) { bestD = d; best = g; }
  }
  return best;
}

function cubic(p0: Point, p1: Point, p2: Point, p3: Point, t: number): Point {
  const u = 1 - t;
  const a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return [a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]];
}

/** The segment whose samples come within 8 screen px of the point, nearest first; null when none does. */
export function segmentAt(nodes: readonly Subpath[], toScreen: (p: Point) => Point,
  screen: Point): { si: number; segment: number } | null {
  let best: { si: number; segment: number } | null = null, bestD = SEGMENT_HIT_PX;
  for (let si = 0; si < nodes.length; si++) {
    const { anchors, closed } = nodes[si];
    const count = closed ? anchors.length : anchors.length - 1;
    for (let k = 0; k < count; k++) {
      const a = anchors[k], b = anchors[(k + 1) % anchors.length];
      const p0 = a.point, p1 = a.handleOut ?? a.point, p2 = b.handleIn ?? b.point, p3 = b.point;
      for (let i = 0; i < SEGMENT_SAMPLES; i++) {
        const q = toScreen(cubic(p0, p1, p2, p3, i / (SEGMENT_SAMPLES - 1)));
        const d = Math.hypot(q[0] - screen[0], q[1] - screen[1]);
        if (d <= bestD) { bestD = d; best = { si, segment: k }; }
      }
    }
  }
  return best;
}

/** Anchors in the order that keeps the remaining indices valid: descending subpath, then anchor. */
export function deletionOrder(list: readonly NodeRef[]): NodeRef[] {
  return [...list].sort((a, b) => b.si - a.si || b.ai - a.ai);
}

/** Every anchor whose world point lies inside the box, edges included. */
export function anchorsInBox(nodes: readonly Subpath[], m: Affine, box: [number, number, number, number]): NodeRef[] {
  const out: NodeRef[] = [];
  nodes.forEach((sp, si) => sp.anchors.forEach((a, ai) => {
    const w = apply(m, a.point);
    if (w[0] >= box[0] && w[0] <= box[2] && w[1] >= box[1] && w[1] <= box[3]) out.push({ si, ai });
  }));
  return out;
}

/** The neighbours of an anchor in its subpath (wrapping when closed), leaving out those listed. */
export function neighbours(nodes: readonly Subpath[], ref: NodeRef, skip: readonly NodeRef[]): NodeRef[] {
  const sp = nodes[ref.si];
  if (!sp) return [];
  const n = sp.anchors.length;
  const out: NodeRef[] = [];
  for (const ai of [ref.ai - 1, ref.ai + 1]) {
    const k = sp.closed ? (ai + n) % n : ai;
    if (k < 0 || k >= n || k === ref.ai) continue;
    if (skip.some((s) => s.si === ref.si && s.ai === k)) continue;
    if (!out.some((o) => o.ai === k)) out.push({ si: ref.si, ai: k });
  }
  return out;
}

/**
 * Moves the anchors by a step along the screen axes: the step is taken into
 * the object's frame, so a rotated object's nodes move as the arrows point.
 */
export function nudgeAnchors(editor: Editor, id: number, refs: readonly NodeRef[], step: Point): void {
  const inv = invert(transformOf(editor, id));
  const d = apply([inv[0], inv[1], inv[2], inv[3], 0, 0], step);
  const nodes = readNodes(editor, id);
  for (const r of refs) {
    const a = nodes[r.si]?.anchors[r.ai];
    if (a) editor.moveAnchor(id, r.si, r.ai, a.point[0] + d[0], a.point[1] + d[1]);
  }
}
