import clsx from 'clsx';
import {
  ArrowRight, Circle, Eraser, Hand, Highlighter, type LucideIcon, MousePointer2, Orbit, PenTool,
  Pentagon, Pipette, Scissors, Slash, Spline, Square, Star, Type, Waypoints, Crop, Combine, Brush,
} from 'lucide-react';
import { useEffect, useState } from 'react';
import { useEditorStore } from '../store/EditorProvider';
import { railColumns } from './railColumns';

const TOOLS: { id: string; label: string; icon: LucideIcon; only3d?: boolean }[] = [
  { id: 'select', label: 'Select (S)', icon: MousePointer2 },
  { id: 'node', label: 'Edit nodes (N)', icon: Spline },
  { id: 'pen', label: 'Pen (P)', icon: PenTool },
  { id: 'pan', label: 'Pan (H)', icon: Hand },
  { id: 'orbit', label: 'Orbit (V)', icon: Orbit, only3d: true },
  { id: 'text', label: 'Text (T)', icon: Type },
  { id: 'marker', label: 'Marker (M)', icon: Highlighter },
  { id: 'eraser', label: 'Eraser (E)', icon: Eraser },
  { id: 'profile', label: 'Stroke Profile (W)', icon: Brush },
  { id: 'round', label: 'Round corners (C)', icon: Waypoints },
  { id: 'eyedropper', label: 'Eyedropper (I)', icon: Pipette },
  { id: 'knife', label: 'Knife (K)', icon: Scissors },
  { id: 'crop', label: 'Crop (F)', icon: Crop },
  { id: 'rect', label: 'Rectangle and Square (R)', icon: Square },
  { id: 'ellipse', label: 'Ellipse and Circle (O)', icon: Circle },
  { id: 'line', label: 'Line (L)', icon: Slash },
  { id: 'polygon', label: 'Polygon (G)', icon: Pentagon },
  { id: 'star', label: 'Star (X)', icon: Star },
  { id: 'arrow', label: 'Arrow (B)', icon: ArrowRight },
  { id: 'join', label: 'Join (J)', icon: Combine },
];

function useWindowHeight(): number {
  const [height, setHeight] = useState(() => window.innerHeight);
  useEffect(() => {
    const onResize = () => setHeight(window.innerHeight);
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return height;
}

export function ToolRail() {
  const { store, tool, enable3d, iconSize } = useEditorStore();
  const columns = railColumns(useWindowHeight(), iconSize);
  return (
    <nav className="pm-rail" data-tour="rail" data-columns={columns}
      style={{ gridTemplateColumns: `repeat(${columns}, auto)` }} aria-label="Tools">
      {TOOLS.filter((t) => !t.only3d || enable3d).map(({ id, label, icon: Icon }) => (
        <button key={id} type="button" title={label} aria-label={label} aria-pressed={tool === id}
          data-tour={`tool-${id}`} className={clsx('pm-tool', tool === id && 'pm-tool-active')}
          onClick={() => store.setTool(id)}>
          <Icon aria-hidden />
        </button>
      ))}
    </nav>
  );
}
