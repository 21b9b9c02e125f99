// Where the floating mascot sits and where its chat box opens.
import type { MascotSpot } from './assistant';

export const MASCOT_SIZE = 64;
const MARGIN = 8;
const GAP = 10;

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), Math.max(lo, hi));

/** The mascot's top-left corner: a stored spot from the edges it names, else near the drawing surface's bottom left (above the artboard tabs, beside the ruler). */
export function mascotPosition(
  spot: MascotSpot | null,
  canvas: { left: number; bottom: number; width: number } | null,
  w: number,
  h: number,
): { x: number; y: number } {
  let x: number;
  let y: number;
  if (spot) {
    x = spot.h === 'left' ? spot.x : w - spot.x - MASCOT_SIZE;
    y = spot.v === 'top' ? spot.y : h - spot.y - MASCOT_SIZE;
  } else {
    const area = canvas && canvas.width > 0 ? canvas : { left: 0, bottom: h };
    x = area.left + 12;
    y = area.bottom - (MASCOT_SIZE + 14);
  }
  return { x: clamp(x, MARGIN, w - MASCOT_SIZE - MARGIN), y: clamp(y, MARGIN, h - MASCOT_SIZE - MARGIN) };
}

/** The spot to store after a drag, measured from the nearer edges in whole pixels. */
export function spotOf(x: number, y: number, w: number, h: number): MascotSpot {
  const left = x + MASCOT_SIZE / 2 < w / 2;
  const top = y + MASCOT_SIZE / 2 < h / 2;
  return {
    h: left ? 'left' : 'right',
    x: Math.round(left ? x : w - x - MASCOT_SIZE),
    v: top ? 'top' : 'bottom',
    y: Math.round(top ? y : h - y - MASCOT_SIZE),
  };
}

export function chatBoxPlacement(x: number, y: number, w: number, h: number): Box {
  const width = Math.min(380, w - 2 * MARGIN);
  const inLeftHalf = x + MASCOT_SIZE / 2 < w / 2;
  const clampLeft = (l: number) => clamp(l, MARGIN, w - width - MARGIN);
  const alignedLeft = clampLeft(inLeftHalf ? x : x + MASCOT_SIZE - width);
  const above = y - GAP - MARGIN;
  const below = h - (y + MASCOT_SIZE) - GAP - MARGIN;
  const room = Math.max(above, below);
  if (room >= Math.min(300, h - 2 * MARGIN)) {
    const height = Math.min(540, room);
    const top = above >= below ? y - GAP - height : y + MASCOT_SIZE + GAP;
    return { left: alignedLeft, top, width, height };
  }
  const height = Math.min(540, h - 2 * MARGIN);
  const left = clampLeft(inLeftHalf ? x + MASCOT_SIZE + GAP : x - GAP - width);
  const top = clamp(y + MASCOT_SIZE - height, MARGIN, h - height - MARGIN);
  return { left, top, width, height };
}

/** A press counts as a tap when it never moved, or was quick and ended close to where it started. */
export function isTap(moved: boolean, durationMs: number, distance: number): boolean {
  return !moved || (durationMs < 350 && distance < 12);
}

export const DRAG_START_DISTANCE = 5;
