import { useEffect, useRef } from 'react';
import { usePerSelection } from './selectionSubject';

export interface DragSliderProps {
  label: string;
  value: number;
  min: number;
  max: number;
  step: number;
  /** Every move: redraw without a commit. */
  onDrag: (v: number) => void;
  /** Pointer or key release: commit once. */
  onRelease: () => void;
}

/** A range input that redraws while dragged and commits once when let go. */
export function DragSlider({ label, value, min, max, step, onDrag, onRelease }: DragSliderProps) {
  const [live, setLive] = usePerSelection<number | null>(null);
  const moved = useRef(false);
  useEffect(() => {
    if (live === null) return;
    const end = () => {
      setLive(null);
      if (moved.current) onRelease();
      moved.current = false;
    };
    window.addEventListener('pointerup', end, { once: true });
    return () => window.removeEventListener('pointerup', end);
  }, [live, onRelease]);
  return (
    <input type="range" aria-label={label} min={min} max={max} step={step} value={live ?? Math.min(max, value)}
      onPointerDown={() => setLive(Math.min(max, value))}
      onChange={(e) => {
        const v = Number(e.target.value);
        moved.current = true;
        setLive(v);
        onDrag(v);
      }}
      onKeyUp={() => {
        if (!moved.current) return;
        moved.current = false;
        setLive(null);
        onRelease();
      }} />
  );
}
