import clsx from 'clsx';
import { Crosshair, Eye, EyeOff, Grid2x2, Grid3x3, Magnet, Minus, Plus, Ruler, Spline } from 'lucide-react';
import type { ReactNode } from 'react';
import { useEditorStore, useStore } from '../store/EditorProvider';
import { activeProjectOf, unitOf } from '../store/slices';
import { MAX_GRID_FACTOR, MIN_GRID_FACTOR } from '../store/prefs';
import { gridReadout } from './view';

function Toggle({ label, title, on, onClick, children }: { label?: string; title: string; on?: boolean;
  onClick: () => void; children: ReactNode }) {
  return (
    <button type="button" className={clsx('pm-icon-button', on && 'pm-on')} title={title} aria-label={label ?? title}
      aria-pressed={on} onClick={onClick}>
      {children}
    </button>
  );
}

/** The toolbar's view group: grid, snaps, grid increments, unit, fills and loose-end dots. */
export function ViewGroup() {
  const store = useStore();
  const { view, unit, showFill, showOpenEnds } = useEditorStore((s) => ({
    view: activeProjectOf(s).view, unit: unitOf(s), showFill: s.showFill, showOpenEnds: s.showOpenEnds }));
  const next = view.gridStyle === 'dots' ? 'lines' : 'dots';
  return (
    <div className="pm-toolbar-group" data-tour="toolbar-view">
      <Toggle title="Toggle grid" on={view.showGrid} onClick={store.toggleGrid}><Grid3x3 aria-hidden /></Toggle>
      <Toggle title={`Grid style: ${view.gridStyle} (click to switch)`} label="Grid style"
        onClick={() => store.setGridStyle(next)}><Grid2x2 aria-hidden /></Toggle>
      <Toggle title="Snap to grid" on={view.snapToGrid} onClick={store.toggleSnap}><Magnet aria-hidden /></Toggle>
      <Toggle title="Snap to guide lines" on={view.snapToGuides} onClick={store.toggleScaffoldSnap}>
        <Ruler aria-hidden />
      </Toggle>
      <Toggle title="Show object centers and snap to them" on={view.snapToCenters} onClick={store.toggleCenterSnap}>
        <Crosshair aria-hidden />
      </Toggle>
      <button type="button" className="pm-icon-button" title="Smaller grid increments" aria-label="Smaller grid increments"
        disabled={view.gridFactor <= MIN_GRID_FACTOR} onClick={() => store.setGridFactor(view.gridFactor / 2)}>
        <Minus aria-hidden />
      </button>
      <span className="pm-grid-readout" title="Current grid increment">{gridReadout(unit, view.gridFactor)}</span>
      <button type="button" className="pm-icon-button" title="Larger grid increments" aria-label="Larger grid increments"
        disabled={view.gridFactor >= MAX_GRID_FACTOR} onClick={() => store.setGridFactor(view.gridFactor * 2)}>
        <Plus aria-hidden />
      </button>
      <button type="button" className="pm-button pm-unit-button" title="Toggle units (mm / in)" onClick={store.toggleUnit}>
        {unit}
      </button>
      <Toggle label="Toggle fills" title={showFill ? 'Hide fills: show outlines only (cut-line view)' : 'Show fills'}
        on={showFill} onClick={store.toggleFill}>
        {showFill ? <Eye aria-hidden /> : <EyeOff aria-hidden />}
      </Toggle>
      <Toggle label="Toggle loose-end markers" on={showOpenEnds} onClick={store.toggleOpenEnds}
        title={showOpenEnds ? 'Hide the dots marking where open paths end' : 'Show the dots marking where open paths end'}>
        <Spline aria-hidden />
      </Toggle>
    </div>
  );
}
