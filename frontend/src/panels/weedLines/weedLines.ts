// The weed-line session's lines: where a new one goes, what the panel says,
// the pairs the engine takes, and applying them.
import type { EditorStore } from '../../store/editorStore';

export type Axis = 'h' | 'v';
export interface WeedLine { id: number; axis: Axis; pos: number }
export type Rect = readonly [number, number, number, number];

/** The axis range a line of `axis` moves in: y for horizontal lines, x for vertical ones. */
export function axisRange(rect: Rect, axis: Axis): [number, number] {
  return axis === 'h' ? [rect[1], rect[3]] : [rect[0], rect[2]];
}

/**
 * A new line at the middle of the range, or when a line of the same axis is
 * within half a step of it, the nearest free spot stepping out either way.
 */
export function addLine(lines: readonly WeedLine[], rect: Rect, axis: Axis): WeedLine {
  const id = lines.reduce((m, l) => Math.max(m, l.id), 0) + 1;
  const [lo, hi] = axisRange(rect, axis);
  const mid = (lo + hi) / 2;
  const step = (hi - lo) / 10;
  const taken = (pos: number) => lines.some((l) => l.axis === axis && Math.abs(l.pos - pos) < step / 2);
  let pos = mid;
  if (taken(mid)) {
    for (let j = 0; j < 10; j++) {
      const k = Math.ceil((j + 1) / 2) * step;
      pos = j % 2 === 0 ? mid + k : mid - k;
      if (!taken(pos)) break;
    }
  }
  return { id, axis, pos };
}

export function linesText(lines: readonly WeedLine[]): string {
  if (!lines.length) return 'No lines yet.';
  const h = lines.filter((l) => l.axis === 'h').length;
  return `${h} horizontal, ${lines.length - h} vertical.`;
}

/** The lines inside the box as (horizontal?, position) pairs, in order. */
export function linePairs(lines: readonly WeedLine[], rect: Rect): number[] {
  return lines.flatMap((l) => {
    const [lo, hi] = axisRange(rect, l.axis);
    return l.pos >= lo && l.pos <= hi ? [l.axis === 'h' ? 1 : 0, l.pos] : [];
  });
}

/**
 * Cuts the session's lines inside the box; the session is over either way.
 * When lines were made the box and the lines become the selection, committed.
 */
export function applyWeedLines(store: EditorStore): void {
  const session = store.getState().weedSession;
  if (!session) return;
  const ids = Array.from(store.editor.addWeedLines(linePairs(session.lines as WeedLine[], session.rect), session.boxId));
  store.setWeedSession(null);
  if (ids.length) {
    store.setSelection([session.boxId, ...ids]);
    store.bump();
  }
}
