import { useCallback, useEffect, useRef, useState } from 'react';
import { readBinaryFile } from '../../bridge/commands';
import { FILTERS } from '../../bridge/dialogFilters';
import { openDialog } from '../../bridge/plugins';
import { ModelClient } from '../../engine/modelClient';
import { failureText, type ModelDrawing, type ModelInfo } from '../../engine/modelMessages';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { fields, unitOf } from '../../store/slices';
import type { EditorStore } from '../../store/editorStore';
import { baseName, fromPx, toPx } from '../../store/units';
import {
  DEFAULT_CONTROLS, type ModelControls, modelFormat, nodeCount, numberOf, orbit, perspectiveLabel, renderParams,
  SLICE_CHOICES, type SliceKind, spacingLabel, VIEW_BUTTONS,
} from './model3dPlan';
import { AxisGizmo } from './AxisGizmo';
import './model3d.css';

/** The floating 3D Model panel, mounted while the store's model panel is open. */
export function Model3dPanel() {
  const { modelPanel } = useEditorStore(fields('modelPanel'));
  if (!modelPanel.open) return null;
  return <Model3dBody />;
}

interface Loaded {
  name: string;
  info: ModelInfo;
  origin: Record<string, unknown>;
}

type Status = { kind: 'none' } | { kind: 'reading' } | { kind: 'failed'; message: string } | { kind: 'ready'; model: Loaded };

/** The trial objects of the last drawing, removed before the next is placed. */
function removeTrial(store: EditorStore, ids: number[]): void {
  for (const id of ids) store.editor.removeObject(id);
}

function Model3dBody() {
  const store = useStore();
  const { modelPanel } = useEditorStore(fields('modelPanel'));
  const client = useRef<ModelClient | null>(null);
  const trial = useRef<number[]>([]);
  const [status, setStatus] = useState<Status>({ kind: 'none' });
  const [controls, setControls] = useState<ModelControls>(DEFAULT_CONTROLS);
  const [dragging, setDragging] = useState(false);
  const [rendering, setRendering] = useState(false);
  const [drawn, setDrawn] = useState<{ nodes: number; ms: number; quick: boolean } | null>(null);
  const [renderError, setRenderError] = useState<string | null>(null);
  const unit = useEditorStore(unitOf);

  // The worker lives while the panel is open (it starts on the first request).
  useEffect(() => {
    const mine = new ModelClient();
    client.current = mine;
    return () => {
      mine.close();
      if (client.current === mine) client.current = null;
    };
  }, []);

  const load = useCallback(async (path: string) => {
    const format = modelFormat(path);
    setStatus({ kind: 'reading' });
    setDrawn(null);
    removeTrial(store, trial.current);
    trial.current = [];
    store.refresh();
    try {
      if (!format) throw new Error(`Unsupported model format "${path.split('.').pop() ?? ''}".`);
      const bytes = await readBinaryFile(path);
      const info = await client.current?.load(bytes, format);
      if (!info) return;
      setStatus({ kind: 'ready', model: { name: baseName(path), info, origin: { kind: 'imported', format, source: baseName(path) } } });
    } catch (failure) {
      setStatus({ kind: 'failed', message: failureText(failure) });
    }
  }, [store]);

  useEffect(() => {
    if (modelPanel.path) void load(modelPanel.path);
  }, [modelPanel.path, modelPanel.nonce, load]);

  const model = status.kind === 'ready' ? status.model : null;

  useEffect(() => {
    if (!model || !client.current) return;
    const mine = client.current;
    const quick = dragging;
    setRendering(true);
    void mine.render(renderParams(controls, quick)).then((drawing) => {
      if (mine !== client.current) return;
      setRendering(mine.rendering);
      if (drawing) place(drawing, quick);
    }, (failure) => {
      if (mine !== client.current) return;
      setRendering(mine.rendering);
      setRenderError(failureText(failure));
    });
  }, [model, controls, dragging]);

  const place = (drawing: ModelDrawing, quick: boolean) => {
    if (!model) return;
    const editor = store.editor;
    removeTrial(store, trial.current);
    const size = controls.sizePx;
    const ids = editor.placeModelPaths(drawing.contours, drawing.silhouette, (editor.width - size) / 2,
      (editor.height - size) / 2, model.origin);
    trial.current = Array.from(ids);
    setRenderError(null);
    setDrawn({ nodes: nodeCount([drawing.contours, drawing.silhouette]), ms: drawing.ms, quick });
    store.refresh();
  };

  const close = () => {
    removeTrial(store, trial.current);
    trial.current = [];
    store.closeModelPanel();
    store.refresh();
  };

  const placeAll = () => {
    const ids = trial.current;
    if (!ids.length) return;
    // A group is selected through its members.
    if (ids.length === 2) store.editor.groupObjects(ids);
    trial.current = [];
    store.bump();
    store.closeModelPanel();
    store.setSelection(ids);
  };

  const openFile = async () => {
    try {
      const path = await openDialog({ multiple: false, filters: [FILTERS.models] });
      if (path) await load(path);
    } catch (failure) {
      setStatus({ kind: 'failed', message: failureText(failure) });
    }
  };

  const set = (patch: Partial<ModelControls>) => setControls((c) => ({ ...c, ...patch }));
  const numberField = (label: string, key: keyof ModelControls, step = 5) => (
    <label className="pm-model-field">
      <span>{label}</span>
      <input type="number" aria-label={label} step={step} value={String(controls[key])}
        onChange={(e) => set({ [key]: numberOf(e.target.value) })} />
    </label>
  );

  const pad = useRef<{ x: number; y: number } | null>(null);
  const onPadDown = (e: React.PointerEvent<HTMLDivElement>) => {
    pad.current = { x: e.clientX, y: e.clientY };
    e.currentTarget.setPointerCapture?.(e.pointerId);
    setDragging(true);
  };
  const onPadMove = (e: React.PointerEvent<HTMLDivElement>) => {
    const from = pad.current;
    if (!from) return;
    pad.current = { x: e.clientX, y: e.clientY };
    setControls((c) => ({ ...c, ...orbit(c, e.clientX - from.x, e.clientY - from.y, e.shiftKey) }));
  };
  const onPadUp = () => {
    pad.current = null;
    setDragging(false);
  };

  const sizeInUnit = Math.round(fromPx(controls.sizePx, unit) * 100) / 100;
  return (
    <div className="pm-model-panel" role="dialog" aria-label="3D Model">
      <div className="pm-model-header">
        <span>3D Model</span>
        <button type="button" className="pm-icon-button" title="Close" aria-label="Close" onClick={close}>×</button>
      </div>
      <div className="pm-model-file">
        {status.kind === 'reading' && <span className="pm-model-muted">Reading model…</span>}
        {status.kind === 'ready' && (
          <span className="pm-model-name">
            <strong>{status.model.name}</strong>
            <span className="pm-model-muted">
              {`${status.model.info.triangles.toLocaleString('en-US')} triangles · ${status.model.info.watertight ? 'closed surface' : 'open surface'}`}
            </span>
          </span>
        )}
        {(status.kind === 'none' || status.kind === 'failed') && (
          <span className="pm-model-name">
            <strong>No model loaded</strong>
            <span className="pm-model-muted">Open an STL, OBJ or PLY mesh to slice it into contour lines.</span>
          </span>
        )}
        <button type="button" className="pm-button" onClick={() => void openFile()}>Open…</button>
      </div>
      {status.kind === 'failed' && <p className="pm-error-line" role="alert">{status.message}</p>}
      <div className="pm-model-pad" role="presentation" title="Drag to orbit; Shift-drag to roll"
        onPointerDown={onPadDown} onPointerMove={onPadMove} onPointerUp={onPadUp} onPointerCancel={onPadUp}>
        <AxisGizmo view={controls} up={controls.up} />
      </div>
      <div className="pm-model-grid">
        {numberField('Azimuth°', 'azimuth')}{numberField('Elevation°', 'elevation')}{numberField('Roll°', 'roll')}
      </div>
      <div className="pm-model-views">
        {VIEW_BUTTONS.map((b) => (
          <button key={b.label} type="button" className="pm-button" onClick={() => set(b.view)}>{b.label}</button>
        ))}
      </div>
      <label className="pm-model-row">
        <span>Lines</span>
        <input type="range" aria-label="Lines" min={1} max={200} step={1} value={controls.lines}
          onChange={(e) => set({ lines: numberOf(e.target.value) })} />
        <output>{controls.lines}</output>
      </label>
      <label className="pm-model-row">
        <span>Slice across</span>
        <select aria-label="Slice across" value={controls.slice}
          onChange={(e) => set({ slice: e.target.value as SliceKind, ...(e.target.value === 'custom'
            ? { customAzimuth: controls.azimuth, customElevation: 90 } : {}) })}>
          {SLICE_CHOICES.map((c) => <option key={c.kind} value={c.kind}>{c.label}</option>)}
        </select>
      </label>
      {controls.slice === 'custom' && (
        <div className="pm-model-grid">{numberField('Direction°', 'customAzimuth')}{numberField('Tilt°', 'customElevation')}</div>
      )}
      <label className="pm-model-row">
        <span>Spacing</span>
        <input type="range" aria-label="Spacing" min={-1} max={1} step={0.05} value={controls.ease}
          onChange={(e) => set({ ease: numberOf(e.target.value) })} />
        <output>{spacingLabel(controls.ease)}</output>
      </label>
      <label className="pm-model-row">
        <span>Perspective</span>
        <input type="range" aria-label="Perspective" min={0} max={1} step={0.01} value={controls.perspective}
          onChange={(e) => set({ perspective: numberOf(e.target.value) })} />
        <output>{perspectiveLabel(controls.perspective)}</output>
      </label>
      <div className="pm-model-checks">
        {([['Hide back lines', 'hiddenLines'], ['Outline', 'silhouette'], ['Smooth', 'smooth']] as const).map(([label, key]) => (
          <label key={key}>
            <input type="checkbox" checked={controls[key]} onChange={(e) => set({ [key]: e.target.checked })} /> {label}
          </label>
        ))}
      </div>
      <div className="pm-model-grid">
        <label className="pm-model-field">
          <span>{`Size (${unit})`}</span>
          <input type="number" aria-label="Size" min={0} step={unit === 'mm' ? 1 : 0.1} defaultValue={String(sizeInUnit)}
            onChange={(e) => {
              const px = toPx(numberOf(e.target.value), unit);
              if (px > 0) set({ sizePx: px });
            }} />
        </label>
        <label className="pm-model-field">
          <span>Up axis</span>
          <select aria-label="Up axis" value={controls.up} onChange={(e) => set({ up: e.target.value === 'y' ? 'y' : 'z' })}>
            <option value="z">Z up</option>
            <option value="y">Y up</option>
          </select>
        </label>
      </div>
      {renderError && <p className="pm-error-line" role="alert">{renderError}</p>}
      <div className="pm-model-status" aria-live="polite">
        {rendering ? <span>Rendering…</span> : drawn && (
          <span>{`${drawn.nodes.toLocaleString('en-US')} nodes · `}<span className="pm-model-ms">{`${Math.round(drawn.ms)} ms`}</span></span>
        )}
        {drawn?.quick && <span className="pm-model-muted">quick preview</span>}
      </div>
      <div className="pm-dialog-buttons">
        <button type="button" className="pm-button" onClick={close}>Cancel</button>
        <button type="button" className="pm-button pm-button-primary" disabled={!drawn || rendering || !trial.current.length}
          onClick={placeAll}>Place</button>
      </div>
    </div>
  );
}
