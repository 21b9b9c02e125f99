import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { OpenMenu } from './runtime';

const EDGE_PX = 4;

/** Where a menu of size w × h opened at (x, y) sits inside a box of bw × bh: flipped when it would overflow. */
export function placeMenu(x: number, y: number, w: number, h: number, bw: number, bh: number): [number, number] {
  let left = x, top = y;
  if (x + w > bw - EDGE_PX) left = Math.min(x - w, bw - EDGE_PX - w);
  if (y + h > bh - EDGE_PX) top = Math.min(y - h, bh - EDGE_PX - h);
  return [Math.max(EDGE_PX, left), Math.max(EDGE_PX, top)];
}

/** The canvas's context menu, kept inside the canvas. */
export function ContextMenu({ menu, bounds, onClose }: {
  menu: OpenMenu; bounds: { w: number; h: number }; onClose: () => void;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const [pos, setPos] = useState<[number, number]>([menu.x, menu.y]);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    setPos(placeMenu(menu.x, menu.y, el.offsetWidth, el.offsetHeight, bounds.w, bounds.h));
  }, [menu, bounds.w, bounds.h]);
  useEffect(() => {
    const close = () => onClose();
    window.addEventListener('pointerdown', close);
    return () => window.removeEventListener('pointerdown', close);
  }, [onClose]);
  return (
    <div ref={ref} className="pm-context-menu" role="menu" style={{ left: pos[0], top: pos[1] }}
      onPointerDown={(e) => e.stopPropagation()}>
      {menu.items.map((item) => (
        <button key={item.label} type="button" role="menuitem" className="pm-menu-item" disabled={item.disabled}
          onClick={() => {
            onClose();
            item.action();
          }}>
          {item.label}
        </button>
      ))}
    </div>
  );
}
