// Where a pop-up list opens so that every entry stays inside the window:
// below its button (drop-down menus) or beside its row (submenus and the tool
// rail's fly-outs), moved or flipped when it would cross an edge. The lists
// are placed in window coordinates, so no scrolling parent clips them.
import { type CSSProperties, type RefObject, useLayoutEffect, useRef, useState } from 'react';

export interface Anchor {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export const EDGE_PX = 4;

type Place = (a: Anchor, w: number, h: number, bw: number, bh: number) => [number, number];

/** Below the button, left edges aligned; moved left and up as far as the window needs. */
export function placeBelow(a: Anchor, w: number, h: number, bw: number, bh: number, edge = EDGE_PX): [number, number] {
  return [Math.max(edge, Math.min(a.left, bw - edge - w)), Math.max(edge, Math.min(a.bottom, bh - edge - h))];
}

/** Right of the row, top edges aligned; to its left when there is no room, moved up as far as the window needs. */
export function placeBeside(a: Anchor, w: number, h: number, bw: number, bh: number, edge = EDGE_PX): [number, number] {
  const left = a.right + w > bw - edge ? Math.min(a.left - w, bw - edge - w) : a.right;
  return [Math.max(edge, left), Math.max(edge, Math.min(a.top, bh - edge - h))];
}

/**
 * The fixed position of an open list next to its anchor element: measured
 * when it opens, before it is painted, and again whenever the list changes
 * size or the window is resized. The last place is kept while closed, so a
 * list shown by a style rule (a hovered fly-out) never jumps to the corner.
 */
export function usePlacement(open: boolean, anchor: RefObject<HTMLElement | null>, list: RefObject<HTMLElement | null>,
  place: Place): CSSProperties {
  const [pos, setPos] = useState<[number, number] | null>(null);
  const placeRef = useRef(place);
  placeRef.current = place;
  useLayoutEffect(() => {
    const a = anchor.current, el = list.current;
    if (!open || !a || !el) return;
    const measure = () => {
      const r = a.getBoundingClientRect();
      const next = placeRef.current({ left: r.left, top: r.top, right: r.right, bottom: r.bottom }, el.offsetWidth, el.offsetHeight,
        window.innerWidth, window.innerHeight);
      setPos((old) => (old && old[0] === next[0] && old[1] === next[1] ? old : next));
    };
    measure();
    const sized = new ResizeObserver(measure);
    sized.observe(el);
    window.addEventListener('resize', measure);
    return () => {
      sized.disconnect();
      window.removeEventListener('resize', measure);
    };
  }, [open, anchor, list]);
  // Hidden until measured, so a first frame never shows the list in the corner.
  return pos ? { position: 'fixed', left: pos[0], top: pos[1] } : { position: 'fixed', left: 0, top: 0, visibility: 'hidden' };
}
