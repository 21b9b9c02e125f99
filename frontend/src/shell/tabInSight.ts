// Keeps the chosen tab of a scrolling tab strip in sight.
import { type RefObject, useLayoutEffect } from 'react';

/** Scrolls `strip` sideways, as little as it takes, so the element `selector` names lies wholly inside it. */
export function useTabInSight(strip: RefObject<HTMLElement | null>, selector: string, key: unknown): void {
  useLayoutEffect(() => {
    const el = strip.current;
    const tab = el?.querySelector<HTMLElement>(selector);
    if (!el || !tab) return;
    const s = el.getBoundingClientRect(), t = tab.getBoundingClientRect();
    if (t.left < s.left) el.scrollLeft -= s.left - t.left;
    else if (t.right > s.right) el.scrollLeft += t.right - s.right;
  }, [strip, selector, key]);
}
