import { Shuffle } from 'lucide-react';
import { useSyncExternalStore } from 'react';
import { plotMachine } from '../../dialogs/plotSettings/plotSettings';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { fields } from '../../store/slices';
import { fromPx, toPx } from '../../store/units';
import { shortNumber, typedNumber } from '../inspector/inspectorMath';
import { NumberField } from '../inspector/NumberField';
import { usePerSelection } from '../inspector/selectionSubject';
import { Segmented } from '../inspector/Segmented';
import { EffectButtons } from '../effects/EffectButtons';
import { FillProfilesDialog } from './FillProfilesDialog';
import {
  addDefaultFill, applyHatch, defaultHatch, type Hatch, hatchCountText, PATTERNS, usesAngle, usesSpacing,
  type Voronoi,
} from './lineFill';
import { fillProfiles, matchingProfile } from './profiles';

const CELL_DRAWS = [
  { value: 'cells', label: 'Cell edges', title: 'The boundaries between cells.' },
  { value: 'centres', label: 'Center lines', title: 'Straight lines joining neighboring cell centers, the cells\' dual.' },
] as const;

const ROLES = [
  { value: 'draw', label: 'Draw (pen)' }, { value: 'cut', label: 'Cut (blade)' }, { value: 'ignore', label: 'Skip when plotting' },
] as const;

function readHatch(rec: unknown, base: Hatch): Hatch | null {
  if (!rec || typeof rec !== 'object') return null;
  const r = rec as Partial<Hatch>;
  return { ...base, ...r, voronoi: { ...base.voronoi, ...(r.voronoi ?? {}) } };
}

export function FillTab({ primary, ids }: { primary: number; ids: readonly number[] }) {
  const store = useStore();
  const { machines } = useEditorStore(fields('machines'));
  fillProfiles.attach(store.preferences);
  const profiles = useSyncExternalStore(fillProfiles.subscribe, fillProfiles.get);
  const [dialog, setDialog] = usePerSelection(false);
  const editor = store.editor;
  const unit = store.unit;
  const base = defaultHatch(unit, editor.objectRenderItem(primary));
  const hatch = readHatch(editor.objectHatch(primary), base);
  const set = (patch: Partial<Hatch>, cells: Partial<Voronoi> = {}) => applyHatch(store, ids, patch, cells);
  const match = hatch ? matchingProfile(profiles, hatch) : null;
  const heads = plotMachine(machines).heads;
  const lengthStep = (inch: number, mm: number) => (unit === 'mm' ? mm : inch);
  const cellLength = (key: 'minSize' | 'maxSize' | 'round' | 'gap', label: string, title: string, inch: number,
    mm: number) => (
    <NumberField label={`${label} (${unit})`} title={title} min={0} step={lengthStep(inch, mm)}
      shown={shortNumber(fromPx(hatch!.voronoi[key], unit))} onApply={(t) => {
        const n = typedNumber(t);
        if (n !== null && n >= 0) set({}, { [key]: toPx(n, unit) });
      }} />
  );
  const whole = (key: 'seeds' | 'relax' | 'rngSeed', label: string, step: number, max: number, title?: string) => (
    <NumberField label={label} title={title} min={0} step={step} shown={String(hatch!.voronoi[key])} onApply={(t) => {
      const n = typedNumber(t);
      if (n !== null) set({}, { [key]: Math.round(Math.min(max, Math.max(0, n))) });
    }} />
  );
  return (
    <div className="pm-effect-tab" aria-label="Fill">
      <div className="pm-field-row">
        <select aria-label="Fill profile" title="Set the pattern, spacing and angle from a saved profile"
          disabled={profiles.length === 0} value={match?.id ?? ''} onChange={(e) => {
            const p = profiles.find((x) => x.id === e.target.value);
            if (p) set({ pattern: p.pattern, spacing: toPx(p.spacing, p.unit), angleDeg: p.angleDeg });
          }}>
          <option value="" disabled>
            {profiles.length === 0 ? 'No profiles saved' : hatch ? 'Custom' : 'Choose a profile…'}
          </option>
          {profiles.map((p) => <option key={p.id} value={p.id}>{p.name}</option>)}
        </select>
        <button type="button" title="Create, edit and delete fill profiles" onClick={() => setDialog(true)}>Profiles…</button>
      </div>
      {!hatch ? (
        <button type="button" onClick={() => addDefaultFill(store, ids)}>Fill with lines</button>
      ) : (
        <>
          <Segmented label="Pattern" wrap options={PATTERNS} value={hatch.pattern}
            onChoose={(pattern) => set({ pattern })} />
          <div className="pm-field-row">
            {usesSpacing(hatch.pattern) && (
              <NumberField label={`Spacing (${unit})`} min={0} step={lengthStep(0.01, 0.25)}
                shown={shortNumber(fromPx(hatch.spacing, unit), 4)} onApply={(t) => {
                  const n = typedNumber(t);
                  if (n !== null && n > 0) set({ spacing: toPx(n, unit) });
                }} />
            )}
            {usesAngle(hatch.pattern) && (
              <NumberField label="Angle°" step={15} shown={hatch.angleDeg.toFixed(2)} onApply={(t) => {
                const n = typedNumber(t);
                if (n !== null) set({ angleDeg: n });
              }} />
            )}
          </div>
          {hatch.pattern === 'voronoi' && (
            <div className="pm-cells" aria-label="Cells settings">
              <Segmented label="Draw" options={CELL_DRAWS} value={hatch.voronoi.draw}
                onChoose={(draw) => set({}, { draw })} />
              <div className="pm-field-grid">
                {whole('seeds', 'Cells', 10, Number.MAX_SAFE_INTEGER)}
                {whole('relax', 'Relax', 1, 20, 'Relaxation passes. None looks random; a few look considered.')}
                <div className="pm-field-row">
                  {whole('rngSeed', 'Arrangement', 1, Number.MAX_SAFE_INTEGER, 'The same number always gives the same cells')}
                  <button type="button" className="pm-icon-button" title="Try another arrangement"
                    aria-label="Try another arrangement"
                    onClick={() => set({}, { rngSeed: Math.floor(Math.random() * 1_000_000) })}><Shuffle aria-hidden /></button>
                </div>
                {cellLength('minSize', 'Min', 'How close two cell centers may sit. Stops slivers.', 0.05, 1)}
                {cellLength('maxSize', 'Max', 'Cells wider than this are split. Zero leaves them unbounded.', 0.05, 1)}
                {hatch.voronoi.draw === 'cells' && cellLength('round', 'Round',
                  'Rounds each cell into its own tile. Every shared edge is then drawn twice, so the plot takes about twice as long.', 0.02, 0.5)}
                {hatch.voronoi.draw === 'cells' && cellLength('gap', 'Gap',
                  'Pulls each cell in from its neighbors so the tiles read as separate pieces. Also draws shared edges twice.', 0.02, 0.5)}
              </div>
              <label className="pm-check">
                <input type="checkbox" checked={hatch.voronoi.clipToShape}
                  onChange={(e) => set({}, { clipToShape: e.target.checked })} /> Cut cells at the edge
              </label>
            </div>
          )}
          <div className="pm-field-row">
            <span className="pm-muted">Color</span>
            <button type="button" className="pm-swatch" aria-label="Line fill color"
              title={`Line fill: ${hatch.color} (click to edit)`} style={{ backgroundColor: hatch.color }}
              onClick={() => store.openColorChooser('hatch')} />
            <NumberField label="Line width" min={0} step={0.25} shown={shortNumber(hatch.width)} onApply={(t) => {
              const n = typedNumber(t);
              if (n !== null && n >= 0) set({ width: n });
            }} />
          </div>
          <label className="pm-field">
            <span>Plot with</span>
            <select value={hatch.role} onChange={(e) => set({ role: e.target.value as Hatch['role'] })}>
              {ROLES.map((r) => <option key={r.value} value={r.value}>{r.label}</option>)}
            </select>
          </label>
          {heads.length > 1 && (
            <label className="pm-field">
              <span>Head</span>
              <select value={typeof hatch.head === 'number' ? String(hatch.head) : ''}
                onChange={(e) => set({ head: e.target.value === '' ? null : Number(e.target.value) })}>
                <option value="">Automatic (by role)</option>
                {heads.map((h, i) => <option key={i} value={String(i)}>{h}</option>)}
              </select>
            </label>
          )}
          <p className="pm-muted pm-hatch-count">{hatchCountText(editor.hatchLineCount(primary), hatch.pattern)}</p>
          <EffectButtons store={store} ids={ids} clear={(id) => editor.clearObjectHatch(id)}
            bake={(id) => editor.bakeHatch(id)} />
        </>
      )}
      {dialog && <FillProfilesDialog seed={hatch} onClose={() => setDialog(false)} />}
    </div>
  );
}

