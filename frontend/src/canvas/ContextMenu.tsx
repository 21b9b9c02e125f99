import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { OpenMenu } from './runtime';

const EDGE_PX = 4;

/** Where a menu of size w × h opened at (x, y) sits inside a box of bw × bh: flipped when it would overflow. */
export function placeMenu(x: number, y: number, w: number, h: number, bw: number, bh: number,
  edge = EDGE_PX): [number, number] {
  let left = x, top = y;
  if (x + w > bw - edge) left = Math.min(x - w, bw - edge - w);
  if (y + h > bh - edge) top = Math.min(y - h, bh - edge - h);
  return [Math.max(edge, left), Math.max(edge, top)];
}

/**
 * The canvas's context menu, kept inside the canvas; other places pass their
 * own bounds, edge and class, and may have any key close it.
 */
export function ContextMenu({ menu, bounds, onClose, edge = EDGE_PX, className = 'pm-context-menu', closeOnKey = false }: {
  menu: OpenMenu; bounds: { w: number; h: number }; onClose: () => void;
  edge?: number; className?: string; closeOnKey?: boolean;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const [pos, setPos] = useState<[number, number]>([menu.x, menu.y]);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    setPos(placeMenu(menu.x, menu.y, el.offsetWidth, el.offsetHeight, bounds.w, bounds.h, edge));
  }, [menu, bounds.w, bounds.h, edge]);
  useEffect(() => {
    const close = () => onClose();
    window.addEventListener('pointerdown', close);
    if (closeOnKey) window.addEventListener('keydown', close, true);
    return () => {
      window.removeEventListener('pointerdown', close);
      window.removeEventListener('keydown', close, true);
    };
  }, [onClose, closeOnKey]);
  return (
    <div ref={ref} className={className} role="menu" style={{ left: pos[0], top: pos[1] }}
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
