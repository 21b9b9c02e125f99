import { useEffect, useState, useSyncExternalStore } from 'react';
import { chosenStop, readStops, removeChosenStop, subscribeChosenStop } from '../canvas/tools/profile';
import { useEditorStore, useStore } from '../store/EditorProvider';
import { unitOf } from '../store/slices';
import { fromPx, toPx } from '../store/units';

/** A number field that shows the store's value and hands each accepted edit back. */
function NumberField({ value, onCommit, title, min, max, step, label }: {
  value: number; onCommit: (v: number) => void; title: string; min?: number; max?: number; step: number; label: string;
}) {
  const [text, setText] = useState(String(value));
  useEffect(() => setText(String(value)), [value]);
  const commit = () => {
    const n = Number(text);
    if (text.trim() !== '' && Number.isFinite(n)) onCommit(n);
    // A refused or clamped entry shows the kept value again; an accepted one arrives as the new value.
    setText(String(value));
  };
  return (
    <input type="number" className="pm-tool-number" aria-label={label} title={title} value={text} min={min} max={max}
      step={step} onChange={(e) => setText(e.target.value)} onBlur={commit}
      onKeyDown={(e) => { if (e.key === 'Enter') commit(); }} />
  );
}

const round3 = (v: number) => Math.round(v * 1000) / 1000;

/** The active tool's options on the toolbar: marker and eraser, polygon, star, arrow, stroke profile. */
export function ToolOptions() {
  const store = useStore();
  const state = useEditorStore((s) => ({ tool: s.tool, unit: unitOf(s), markerDiameter: s.markerDiameter,
    markerSmoothing: s.markerSmoothing, polygonSides: s.polygonSides, starPoints: s.starPoints,
    starInnerRatio: s.starInnerRatio, arrowDefaults: s.arrowDefaults,
    // The stroke profile's chosen point is read from the engine.
    ...(s.tool === 'profile' ? { selectedId: s.selectedId, docChange: s.docChange } : { selectedId: null }) }));
  const chosen = useSyncExternalStore(subscribeChosenStop, chosenStop);
  const { tool, unit } = state;
  const lenStep = unit === 'mm' ? 1 : 0.05;
  const length = (px: number) => round3(fromPx(px, unit));
  const positive = (set: (px: number) => void) => (v: number) => { if (v > 0) set(toPx(v, unit)); };
  if (tool === 'marker' || tool === 'eraser') {
    return (
      <div className="pm-tool-options">
        <span><span className="pm-option-word">{tool === 'marker' ? 'Marker' : 'Eraser'} </span>⌀</span>
        <NumberField label="Tool diameter" title={`Tool diameter (${unit})`} value={length(state.markerDiameter)} step={lenStep}
          onCommit={positive(store.setMarkerDiameter)} />
        <span>{unit}</span>
        <span className="pm-option-word">Smoothing</span>
        <NumberField label="Smoothing" title="How much hand jitter to smooth away (0 keeps every drawn point)" min={0} max={100}
          step={5} value={state.markerSmoothing} onCommit={store.setMarkerSmoothing} />
      </div>
    );
  }
  if (tool === 'polygon') {
    return (
      <div className="pm-tool-options">
        <span className="pm-option-word">Sides</span>
        <NumberField label="Sides" title="Sides of the next polygon (3–64)" min={3} max={64} step={1}
          value={state.polygonSides} onCommit={store.setPolygonSides} />
      </div>
    );
  }
  if (tool === 'star') {
    return (
      <div className="pm-tool-options">
        <span className="pm-option-word">Points</span>
        <NumberField label="Points" title="Points of the next star (2–64)" min={2} max={64} step={1}
          value={state.starPoints} onCommit={store.setStarPoints} />
        <span className="pm-option-word">Inner</span>
        <NumberField label="Inner" title="How far the points cut in, as a percentage of the outer radius. Lower is spikier."
          min={5} max={95} step={5} value={Math.round(state.starInnerRatio * 100)} onCommit={(v) => store.setStarInnerRatio(v / 100)} />
        <span>%</span>
      </div>
    );
  }
  if (tool === 'arrow') {
    const a = state.arrowDefaults;
    return (
      <div className="pm-tool-options">
        <span>Shaft</span>
        <NumberField label="Shaft" title={`Shaft width of the next arrow (${unit})`} step={lenStep} value={length(a.shaftWidth)}
          onCommit={positive((px) => store.setArrowDefaults({ shaftWidth: px }))} />
        <span>Head</span>
        <NumberField label="Head length" title={`Head length of the next arrow, tip to barb (${unit})`} step={lenStep}
          value={length(a.headLength)} onCommit={positive((px) => store.setArrowDefaults({ headLength: px }))} />
        <span>×</span>
        <NumberField label="Head width" title={`Head width of the next arrow, barb to barb (${unit})`} step={lenStep}
          value={length(a.headWidth)} onCommit={positive((px) => store.setArrowDefaults({ headWidth: px }))} />
        <span>{unit}</span>
        <span>Sweep</span>
        <NumberField label="Sweep" min={-75} max={75} step={5} value={a.headAngle}
          title="How far the barbs sweep, in degrees. 0 is a flat back; positive leans it toward the tip, negative cuts a notch into the shaft."
          onCommit={(v) => store.setArrowDefaults({ headAngle: v })} />
        <span>°</span>
      </div>
    );
  }
  if (tool === 'profile') {
    const id = state.selectedId;
    const stop = chosen && chosen.id === id ? readStops(store.editor.strokeProfile(chosen.id))[chosen.index] : undefined;
    if (!chosen || !stop) return <div className="pm-tool-options" />;
    return (
      <div className="pm-tool-options">
        <span>Width</span>
        <NumberField label="Point width" title={`Stroke width at this point (${unit})`} step={lenStep}
          value={length(stop.width)} onCommit={positive((px) => {
            store.editor.setStrokeProfileStop(chosen.id, stop.subpath, stop.t, px);
            store.bump();
          })} />
        <span>{unit}</span>
        <button type="button" className="pm-button" title="Remove this width point (Delete)"
          onClick={() => removeChosenStop(chosen.rt, chosen.id, chosen.index)}>Remove</button>
      </div>
    );
  }
  return <div className="pm-tool-options" />;
}
