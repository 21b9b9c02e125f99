import clsx from 'clsx';
import {
  ArrowRight, Circle, Eraser, Hand, Highlighter, type LucideIcon, MousePointer2, Orbit, PenTool,
  Pentagon, Pipette, Scissors, Slash, Spline, Square, Star, Type, Waypoints, Crop, Combine, Brush,
  ZoomIn, ZoomOut, Maximize, ArrowLeftRight, SquaresUnite, SquaresSubtract, SquaresIntersect, Unlink, Link,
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
      <div className="pm-rail-group" data-tour="rail-nodes">
        <button type="button" className="pm-tool" aria-label="Break at node" disabled><Unlink aria-hidden /></button>
        <button type="button" className="pm-tool" aria-label="Join end nodes" disabled><Link aria-hidden /></button>
      </div>
      <div className="pm-rail-group" data-tour="rail-boolean">
        <button type="button" className="pm-tool" aria-label="Union" disabled><SquaresUnite aria-hidden /></button>
        <button type="button" className="pm-tool" aria-label="Subtract" disabled><SquaresSubtract aria-hidden /></button>
        <button type="button" className="pm-tool" aria-label="Intersect" disabled><SquaresIntersect aria-hidden /></button>
      </div>
      <div className="pm-rail-group" data-tour="rail-zoom">
        <button type="button" className="pm-tool" aria-label="Zoom in" onClick={store.zoomIn}><ZoomIn aria-hidden /></button>
        <button type="button" className="pm-tool" aria-label="Zoom out" onClick={store.zoomOut}><ZoomOut aria-hidden /></button>
        <button type="button" className="pm-tool" aria-label="Zoom to fit" onClick={store.zoomToFit}><Maximize aria-hidden /></button>
      </div>
      <PaintSwatches />
    </nav>
  );
}

function PaintSwatches() {
  const { store, fillColor, strokeColor, activePaint } = useEditorStore();
  const swatch = (kind: 'fill' | 'stroke', color: string | null) => (
    <button type="button" aria-label={kind === 'fill' ? 'Fill' : 'Stroke'} aria-pressed={activePaint === kind}
      className={clsx('pm-paint-swatch', `pm-paint-${kind}`, color === null && 'pm-paint-none')}
      style={color ? { [kind === 'fill' ? 'backgroundColor' : 'borderColor']: color } : undefined}
      onClick={() => store.setActivePaint(kind)} />
  );
  return (
    <div className="pm-rail-group pm-rail-color" data-tour="rail-color">
      {swatch('fill', fillColor)}
      {swatch('stroke', strokeColor)}
      <button type="button" className="pm-tool" aria-label="Swap fill and stroke" onClick={store.swapPaint}>
        <ArrowLeftRight aria-hidden />
      </button>
    </div>
  );
}
