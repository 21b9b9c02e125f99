// The weed-line session's lines: where a new one goes, what the panel says,
// and the pairs the engine takes.
export type Axis = 'h' | 'v';
export interface WeedLine { id: number; axis: Axis; pos: number }
export type Rect = readonly [number, number, number, number];

/** The axis range a line of `axis` moves in: y for horizontal lines, x for vertical ones. */
function range(rect: Rect, axis: Axis): [number, number] {
  return axis === 'h' ? [rect[1], rect[3]] : [rect[0], rect[2]];
}

/**
 * A new line at the middle of the range, or when a line of the same axis is
 * within half a step of it, the nearest free spot stepping out either way.
 */
export function addLine(lines: readonly WeedLine[], rect: Rect, axis: Axis): WeedLine {
  const id = lines.reduce((m, l) => Math.max(m, l.id), 0) + 1;
  const [lo, hi] = range(rect, axis);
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
    const [lo, hi] = range(rect, l.axis);
    return l.pos >= lo && l.pos <= hi ? [l.axis === 'h' ? 1 : 0, l.pos] : [];
  });
}
