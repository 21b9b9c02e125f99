// A pop-up's closing rule: a press outside it or Escape closes it, and the
// window's own keys never see that Escape.
import { useEffect, useRef } from 'react';

export function useDismiss(open: boolean, inside: (target: Node) => boolean, close: () => void): void {
  const latest = useRef({ inside, close });
  latest.current = { inside, close };
  useEffect(() => {
    if (!open) return;
    const onPress = (e: PointerEvent) => {
      if (!latest.current.inside(e.target as Node)) latest.current.close();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      e.preventDefault();
      latest.current.close();
    };
    document.addEventListener('pointerdown', onPress, true);
    document.addEventListener('keydown', onKey, true);
    return () => {
      document.removeEventListener('pointerdown', onPress, true);
      document.removeEventListener('keydown', onKey, true);
    };
  }, [open]);
}
