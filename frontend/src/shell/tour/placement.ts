// Where the tour's bubble goes next to its target.

export type Side = 'center' | 'bottom' | 'right' | 'left' | 'top';

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Placement {
  left: number;
  top: number;
  /** The side that fitted, or null when the bubble is centred. */
  side: Exclude<Side, 'center'> | null;
  /** Distance of the pointer arrow from the bubble's top (left/right) or left (top/bottom) edge. */
  arrow: number | null;
}

const GAP = 20;
const MARGIN = 12;
const ARROW_INSET = 16;

function centred(win: { width: number; height: number }, w: number, h: number): Placement {
  return { left: (win.width - w) / 2, top: (win.height - h) / 2, side: null, arrow: null };
}

function clampInto(v: number, lo: number, hi: number): number {
  return Math.max(lo, Math.min(hi, v));
}

export function placeBubble(
  win: { width: number; height: number },
  bubble: { width: number; height: number },
  target: Rect | null,
  preferred: Side,
): Placement {
  const { width: w, height: h } = bubble;
  if (!target || preferred === 'center') return centred(win, w, h);
  const order = [preferred, 'right', 'bottom', 'left', 'top'] as const;
  const tried = new Set<Side>();
  const cx = target.left + target.width / 2;
  const cy = target.top + target.height / 2;
  for (const side of order) {
    if (tried.has(side)) continue;
    tried.add(side);
    if (side === 'right' || side === 'left') {
      const left = side === 'right' ? target.left + target.width + GAP : target.left - GAP - w;
      if (left < MARGIN || left + w > win.width - MARGIN) continue;
      const top = clampInto(cy - h / 2, MARGIN, win.height - MARGIN - h);
      if (top < MARGIN) continue;
      return { left, top, side, arrow: clampInto(cy - top, ARROW_INSET, h - ARROW_INSET) };
    }
    const top = side === 'bottom' ? target.top + target.height + GAP : target.top - GAP - h;
    if (top < MARGIN || top + h > win.height - MARGIN) continue;
    const left = clampInto(cx - w / 2, MARGIN, win.width - MARGIN - w);
    if (left < MARGIN) continue;
    return { left, top, side, arrow: clampInto(cx - left, ARROW_INSET, w - ARROW_INSET) };
  }
  return centred(win, w, h);
}
