// The "Plotter defaults" tab: rotation, units, scale and rates, heads,
// force/speed/passes and the blade of the active machine.
import { type ReactNode, useState } from 'react';
import { clamp } from '../../store/prefs';
import type { CatalogEntry, Json } from './options';

export const BLADE_PRESETS = [
  { label: 'Pen (no blade)', blade_offset: 0, overcut: 0 },
  { label: 'Standard blade (45°)', blade_offset: 0.3, overcut: 1 },
  { label: 'Thick material (60°)', blade_offset: 0.5, overcut: 1 },
];

interface Props {
  chooser: ReactNode;
  options: Json;
  catalog: CatalogEntry | null;
  language: 'gcode' | 'hpgl';
  singleHead: boolean;
  setOptions: (patch: Json, remove?: string[]) => void;
}

function num(v: unknown): number | null {
  return typeof v === 'number' && Number.isFinite(v) ? v : null;
}

/** A number field that hands the parsed value (null when empty) on change, and clamps on leaving. */
function NumberField({ label, value, min, max, step, placeholder, onValue }: {
  label: string; value: number | null; min?: number; max?: number; step?: number; placeholder?: string;
  onValue: (v: number | null, leaving: boolean) => void;
}) {
  const [text, setText] = useState<string | null>(null);
  const emit = (t: string, leaving: boolean) => {
    const n = t.trim() === '' ? null : Number(t);
    if (n !== null && !Number.isFinite(n)) return;
    onValue(n, leaving);
  };
  return (
    <label className="pm-plot-field">
      <span>{label}</span>
      <input type="number" aria-label={label} min={min} max={max} step={step} placeholder={placeholder}
        value={text ?? (value === null ? '' : String(value))}
        onChange={(e) => { setText(e.target.value); emit(e.target.value, false); }}
        onBlur={(e) => { emit(e.target.value, true); setText(null); }} />
    </label>
  );
}

function Select({ label, value, choices, onChange }: {
  label: string; value: string; choices: [string, string][]; onChange: (v: string) => void;
}) {
  return (
    <label className="pm-plot-field">
      <span>{label}</span>
      <select aria-label={label} value={value} onChange={(e) => onChange(e.target.value)}>
        {choices.map(([v, l]) => <option key={v} value={v}>{l}</option>)}
      </select>
    </label>
  );
}

function Check({ label, checked, onChange }: { label: string; checked: boolean; onChange: (v: boolean) => void }) {
  return (
    <label className="pm-plot-check">
      <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} /> {label}
    </label>
  );
}

export function DefaultsTab({ chooser, options: o, catalog, language, singleHead, setOptions }: Props) {
  const heads = catalog?.capabilities?.heads ?? [];
  const force = catalog?.limits?.force ?? null;
  const speed = catalog?.limits?.speed ?? null;
  const ranged = (name: string, r: { min: number; max: number } | null) => (r ? `${name} (${r.min}–${r.max})` : name);
  // An emptied field leaves the key out, so the machine keeps its panel value.
  const limited = (key: string, r: { min: number; max: number } | null) =>
    (v: number | null, leaving: boolean) => {
      if (v === null) {
        setOptions({}, [key]);
        return;
      }
      const lo = r?.min ?? 0;
      setOptions({ [key]: leaving ? clamp(v, lo, r?.max ?? Number.MAX_VALUE) : v });
    };
  const preset = BLADE_PRESETS.find((p) => p.blade_offset === o.blade_offset && p.overcut === o.overcut);
  const penPlaceholder = (what: string) => (singleHead ? `Same as cut ${what}` : 'Machine default');
  const name = catalog ? (catalog.model ? `${catalog.brand} ${catalog.model}` : catalog.brand) : '';
  return (
    <div className="pm-plot-columns">
      <div className="pm-plot-column">
        {chooser}
        <Select label="Rotate" value={String(o.rotate)} onChange={(v) => setOptions({ rotate: v })}
          choices={[['none', 'None'], ['cw90', '90° CW'], ['cw180', '180°'], ['cw270', '270° CW']]} />
        <Select label="Units" value={String(o.units)} onChange={(v) => setOptions({ units: v })}
          choices={[['mm', 'mm'], ['inch', 'inch']]} />
        <NumberField label="Scale" value={num(o.scale)} min={0.01} step={0.1}
          onValue={(v) => setOptions({ scale: v === null || v === 0 ? 1 : v })} />
        <NumberField label="Feed rate" value={num(o.feed_rate)} min={1} step={50}
          onValue={(v) => setOptions({ feed_rate: v ?? 0 })} />
        <NumberField label="Tolerance" value={num(o.tolerance)} min={0.01} step={0.05}
          onValue={(v) => setOptions({ tolerance: v === null || v === 0 ? 0.1 : v })} />
        <Check label="Flip Y (screen → plotter)" checked={o.flip_y === true} onChange={(v) => setOptions({ flip_y: v })} />
        <Check label="Flip X (mirror left ↔ right)" checked={o.flip_x === true} onChange={(v) => setOptions({ flip_x: v })} />
        <Check label="Optimize travel order" checked={o.optimize_order === true}
          onChange={(v) => setOptions({ optimize_order: v })} />
      </div>
      <div className="pm-plot-column">
        {heads.length > 1 && (
          <section className="pm-plot-section">
            <h3 className="pm-plot-heading">Heads</h3>
            {(['cut_head', 'draw_head'] as const).map((key) => {
              const shown = num(o[key]) ?? num(catalog?.capabilities?.[`default_${key}`]) ?? 0;
              return (
                <Select key={key} label={key === 'cut_head' ? 'Cut with' : 'Draw with'} value={String(shown)}
                  choices={heads.map((h, i) => [String(i), h])} onChange={(v) => setOptions({ [key]: Number(v) })} />
              );
            })}
            <p className="pm-plot-note">
              Which carriage holds the blade and which the pen. Set it to match what is loaded; an object&apos;s own head
              choice still wins. The machine must be in its double-head mode too (on a Skycut D, Use Double Head on the
              panel), or it runs the whole job on the head chosen there. Pen work runs before the blade&apos;s, so nothing
              is drawn on a piece that has already been cut free.
            </p>
          </section>
        )}
        <section className="pm-plot-section">
          <h3 className="pm-plot-heading">Force / speed / passes</h3>
          <NumberField label={ranged('Cut force', force)} value={num(o.force)} min={force?.min ?? 0} max={force?.max}
            placeholder="Machine default" onValue={limited('force', force)} />
          <NumberField label={ranged('Cut speed', speed)} value={num(o.speed)} min={speed?.min ?? 0} max={speed?.max}
            placeholder="Machine default" onValue={limited('speed', speed)} />
          <NumberField label={ranged('Pen force', force)} value={num(o.draw_force)} min={force?.min ?? 0} max={force?.max}
            placeholder={penPlaceholder('force')} onValue={limited('draw_force', force)} />
          <NumberField label={ranged('Pen speed', speed)} value={num(o.draw_speed)} min={speed?.min ?? 0} max={speed?.max}
            placeholder={penPlaceholder('speed')} onValue={limited('draw_speed', speed)} />
          {language === 'hpgl' && (
            <NumberField label={ranged('Up speed', speed)} value={num(o.up_speed)} min={speed?.min ?? 0} max={speed?.max}
              placeholder="Same as cut speed" onValue={limited('up_speed', speed)} />
          )}
          <NumberField label="Passes" value={num(o.passes)} min={1} max={10} step={1}
            onValue={(v) => setOptions({ passes: v === null ? 1 : Math.round(clamp(v, 1, 10)) })} />
          <p className="pm-plot-note">
            Cut force and speed apply to objects cut with the blade, pen force and speed to drawn ones, unless
            overridden per-object (right-click → Plot settings).
            {singleHead
              ? ' Blank leaves the machine panel\'s own values, and a blank pen value shares the cut\'s.'
              : ' Blank leaves the machine panel\'s own values: each head keeps the force and speed set on the panel for it.'}
            {' Extra passes re-cut each outline for thick material.'}
          </p>
          {language === 'hpgl' && (
            <p className="pm-plot-note">
              Up speed is how fast the head moves with the pen up, so a slow, controlled cut need not mean a slow job.
              It is only sent when there is a cut speed to come back to (set Cut speed, or a per-object speed).
              Otherwise the machine&apos;s own speed is left alone throughout.
              {num(o.up_speed) !== null && num(o.speed) === null && ' Cut speed is blank, so up speed is not being sent.'}
            </p>
          )}
          {(force || speed) && (
            <p className="pm-plot-note">
              The range is what {name}&apos;s own panel offers. Anything outside it is brought back in before the job is
              sent, including a value saved for a different machine.
            </p>
          )}
        </section>
        <section className="pm-plot-section">
          <h3 className="pm-plot-heading">Blade</h3>
          <Select label="Material" value={preset?.label ?? 'Custom'}
            choices={[...BLADE_PRESETS.map((p): [string, string] => [p.label, p.label]), ['Custom', 'Custom']]}
            onChange={(v) => {
              const p = BLADE_PRESETS.find((x) => x.label === v);
              if (p) setOptions({ blade_offset: p.blade_offset, overcut: p.overcut });
            }} />
          <NumberField label="Blade offset (mm)" value={num(o.blade_offset)} min={0} step={0.05}
            onValue={(v) => setOptions({ blade_offset: v ?? 0 })} />
          <NumberField label="Overcut (mm)" value={num(o.overcut)} min={0} step={0.1}
            onValue={(v) => setOptions({ overcut: v ?? 0 })} />
        </section>
      </div>
    </div>
  );
}
