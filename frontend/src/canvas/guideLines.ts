// "Convert lines to guides": which selected objects are straight lines, and
// the angled guides they become.
import type { Editor } from '../engine/editor';
import type { Affine, Point } from '../engine/records';
import { apply, toAffine } from './matrix';

interface NodeAnchor { point: Point; handleIn?: Point; handleOut?: Point }
interface NodeSubpath { anchors: NodeAnchor[]; closed: boolean }

function distanceToLine(p: Point, a: Point, b: Point): number {
  const len = Math.hypot(b[0] - a[0], b[1] - a[1]);
  return Math.abs((b[0] - a[0]) * (a[1] - p[1]) - (a[0] - p[0]) * (b[1] - a[1])) / len;
}

/**
 * The transformed end points when the subpaths are one open subpath of two
 * anchors whose handles lie on the line through them (within 0.1 % of its
 * length) and whose ends stay at least 1e-6 apart; otherwise nothing.
 */
export function straightLine(subpaths: readonly NodeSubpath[], transform: Readonly<Affine>): [Point, Point] | null {
  if (subpaths.length !== 1) return null;
  const [sub] = subpaths;
  if (sub.closed || sub.anchors.length !== 2) return null;
  const [a, b] = sub.anchors.map((n) => n.point);
  const len = Math.hypot(b[0] - a[0], b[1] - a[1]);
  if (!(len > 0)) return null;
  const handles = sub.anchors.flatMap((n) => [n.handleIn, n.handleOut]).filter((h): h is Point => !!h);
  if (handles.some((h) => !(distanceToLine(h, a, b) <= len * 0.001))) return null;
  const ta = apply(transform, a), tb = apply(transform, b);
  if (!(Math.hypot(tb[0] - ta[0], tb[1] - ta[1]) >= 1e-6)) return null;
  return [ta, tb];
}

/** Lines among the ids, each as its two transformed end points. */
export function linesAmong(editor: Editor, ids: readonly number[]): { id: number; a: Point; b: Point }[] {
  const found: { id: number; a: Point; b: Point }[] = [];
  for (const id of ids) {
    const transform = toAffine(editor.objectTransform(id));
    if (!transform) continue;
    const line = straightLine(editor.nodes(id) as unknown as NodeSubpath[], transform);
    if (line) found.push({ id, a: line[0], b: line[1] });
  }
  return found;
}

/** Turns the selected straight lines into angled guides and removes them; false when there were none. */
export function convertLinesToGuides(store: {
  editor: Editor;
  getState(): { selectedIds: number[] };
  addLineGuides(lines: readonly { a: Point; b: Point }[]): void;
  setSelection(ids: readonly number[]): void;
  bump(): void;
}): boolean {
  const lines = linesAmong(store.editor, store.getState().selectedIds);
  if (lines.length === 0) return false;
  store.addLineGuides(lines.map(({ a, b }) => ({ a, b })));
  for (const l of lines) store.editor.removeObject(l.id);
  store.setSelection([]);
  store.bump();
  return true;
}
