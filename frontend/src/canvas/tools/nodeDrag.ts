// A node drag moves anchors in the engine at every pointer move, but the
// page does not read the dragged object's item again each time (a traced
// path's item runs to megabytes): frames hold the item list and draw the
// object along the outline the node tool keeps, until the pointer rests or
// lets go, when the item is read once.
import type { RenderItem } from '../../engine/records';
import type { CanvasRuntime } from '../runtime';
import { readNodes, type Subpath } from './nodes';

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
  const pending = rests.get(rt);
  if (pending) clearTimeout(pending);
  rests.set(rt, setTimeout(() => {
    rests.delete(rt);
    rt.holdItems = false;
    rt.redraw();
  }, restMs));
}

/** The drag is over: frames read the items again. */
export function releaseHold(rt: CanvasRuntime): void {
  const pending = rests.get(rt);
  if (pending) clearTimeout(pending);
  rests.delete(rt);
  rt.holdItems = false;
}

const outlines = new WeakMap<Subpath[], Path2D>();

/** The outline through the nodes, in the object's own frame, as the engine draws a path. */
export function nodesPath(nodes: Subpath[]): Path2D {
  let path = outlines.get(nodes);
  if (path) return path;
  path = new Path2D();
  for (const sp of nodes) {
    const list = sp.anchors;
    if (!list.length) continue;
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
  outlines.set(nodes, path);
  return path;
}

/** The dragged object's outline while the items are held, for the frame to draw it along. */
export function liveNodePath(rt: CanvasRuntime, items: readonly RenderItem[]): { id: number; path: Path2D } | null {
  const drag = rt.drag as { mode: string; id?: number } | null;
  if (!rt.holdItems || !drag || !NODE_DRAGS.has(drag.mode) || drag.id === undefined) return null;
  const id = drag.id;
  if (!items.some((item) => item.id === id)) return null;
  return { id, path: nodesPath(readNodes(rt.store.editor, id)) };
}
