// A node drag moves anchors in the engine at every pointer move, but the
// page does not read the dragged object's item again each time (a traced
// path's item runs to megabytes), nor the document's centres, ends and
// bounds (the engine measures the whole path for them): frames hold the
// item list and those facts and draw the object along the outline the node
// tool keeps, until the pointer rests or lets go, when they are read once.
import type { RenderItem } from '../../engine/records';
import type { CanvasRuntime } from '../runtime';
import { holdFacts } from '../frame';
import { type Anchor, readNodes, type Subpath } from './nodes';

/** How long the pointer rests before the dragged object's item is read again. */
let restMs = 150;

/** For the page tests, which hold a drag longer than a loaded machine keeps a rest apart. */
export function setRestMs(ms: number): void {
  restMs = ms;
}

const NODE_DRAGS = new Set(['node-move', 'handle-move', 'handle-pull', 'pen-drag']);

const rests = new WeakMap<CanvasRuntime, ReturnType<typeof setTimeout>>();

/** A node drag moved: hold the items, and read them again once the pointer rests. */
export function holdWhileMoving(rt: CanvasRuntime): void {
  rt.holdItems = true;
  holdFacts(rt.store.editor, true);
  const pending = rests.get(rt);
  if (pending) clearTimeout(pending);
  rests.set(rt, setTimeout(() => {
    rests.delete(rt);
    rt.holdItems = false;
    holdFacts(rt.store.editor, false);
    rt.redraw();
  }, restMs));
}

/** The drag is over: frames read the items again. */
export function releaseHold(rt: CanvasRuntime): void {
  const pending = rests.get(rt);
  if (pending) clearTimeout(pending);
  rests.delete(rt);
  rt.holdItems = false;
  holdFacts(rt.store.editor, false);
}

const outlines = new WeakMap<readonly Anchor[], { closed: boolean; path: Path2D }>();

/** One subpath's outline, kept per anchor list: a drag makes a new list only for the subpaths it changes. */
function subpathPath(sp: Subpath): Path2D {
  const list = sp.anchors;
  const kept = outlines.get(list);
  if (kept && kept.closed === sp.closed) return kept.path;
  const path = new Path2D();
  if (list.length) {
    path.moveTo(list[0].point[0], list[0].point[1]);
    const n = sp.closed ? list.length + 1 : list.length;
    for (let i = 1; i < n; i++) {
      const a = list[i - 1], b = list[i % list.length];
      if (a.handleOut || b.handleIn) {
        const c1 = a.handleOut ?? a.point, c2 = b.handleIn ?? b.point;
        path.bezierCurveTo(c1[0], c1[1], c2[0], c2[1], b.point[0], b.point[1]);
      } else {
        path.lineTo(b.point[0], b.point[1]);
      }
    }
    if (sp.closed) path.closePath();
  }
  outlines.set(list, { closed: sp.closed, path });
  return path;
}

const wholes = new WeakMap<readonly Subpath[], Path2D>();

/**
 * The outline through the nodes, in the object's own frame, as the engine
 * draws a path; with `only`, just the subpaths it names (a part of the
 * canvas painted again needs only the subpaths that reach into it: one that
 * does not adds nothing to the fill there).
 */
export function nodesPath(nodes: readonly Subpath[], only?: (si: number) => boolean): Path2D {
  let path = only ? undefined : wholes.get(nodes);
  if (path) return path;
  path = new Path2D();
  for (let si = 0; si < nodes.length; si++) {
    if (only && !only(si)) continue;
    if (nodes[si].anchors.length) path.addPath(subpathPath(nodes[si]));
  }
  if (!only) wholes.set(nodes, path);
  return path;
}

/** A node drag's object as the frame draws it: its nodes now, and their outline made when first asked for. */
export interface LivePath {
  id: number;
  nodes: readonly Subpath[];
  readonly path: Path2D;
}

/** The dragged object's outline while the items are held, for the frame to draw it along. */
export function liveNodePath(rt: CanvasRuntime, items: readonly RenderItem[]): LivePath | null {
  const drag = rt.drag as { mode: string; id?: number } | null;
  if (!rt.holdItems || !drag || !NODE_DRAGS.has(drag.mode) || drag.id === undefined) return null;
  const id = drag.id;
  if (!items.some((item) => item.id === id)) return null;
  const nodes = readNodes(rt.store.editor, id);
  // A frame drawn from the kept pictures paints a few subpaths; the whole outline is made only for a whole repaint.
  return { id, nodes, get path() { return nodesPath(nodes); } };
}
