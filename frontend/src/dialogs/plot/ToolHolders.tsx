// Tool holders of a single-head machine: where a pen's tip sits relative to
// the blade point, so every pen run can be shifted to land on the cuts.
import { useState } from 'react';
import { type JobTool, shortName } from '../../canvas/toolNames';
import type { MachineEntry, ToolHolder } from './options';

function twoDecimals(n: number): string {
  const t = n.toFixed(2).replace(/\.?0+$/, '');
  return t === '-0' ? '0' : t;
}

export function offsetText(o: readonly [number, number]): string {
  return `${twoDecimals(o[0])}, ${twoDecimals(o[1])} mm`;
}

export function newHolderId(): string {
  return `h${Date.now().toString(36)}${Math.floor(Math.random() * 1_000_000).toString(36)}`;
}

/** "Pen adapter", or "Pen adapter {k}" with the smallest free k from 2. */
export function newHolderName(holders: readonly ToolHolder[]): string {
  const names = new Set(holders.map((h) => h.name));
  if (!names.has('Pen adapter')) return 'Pen adapter';
  let k = 2;
  while (names.has(`Pen adapter ${k}`)) k++;
  return `Pen adapter ${k}`;
}

export function holderSummary(m: MachineEntry): string {
  const holders = m.holders ?? [];
  if (holders.length === 0) return 'None';
  const def = holders.find((h) => h.id === m.penHolder);
  return def ? `${def.name} (${offsetText(def.offset)})` : "Pens at the blade's position";
}

function OffsetField({ label, value, commit }: { label: string; value: number; commit: (v: number) => void }) {
  const [text, setText] = useState<string | null>(null);
  const done = () => {
    if (text === null) return;
    const n = Number(text.trim());
    if (text.trim() !== '' && Number.isFinite(n)) commit(n);
    setText(null);
  };
  return (
    <label className="pm-plot-field pm-plot-offset">
      <span>{label}</span>
      <input type="text" inputMode="decimal" aria-label={label} value={text ?? String(value)}
        onChange={(e) => setText(e.target.value)} onBlur={done}
        onKeyDown={(e) => { if (e.key === 'Enter') done(); }} />
      <span>mm</span>
    </label>
  );
}

interface Props {
  machine: MachineEntry;
  change: (fields: Partial<MachineEntry>) => void;
  jobTools: readonly JobTool[];
  /** Opens the alignment wizard for a holder; absent until that wizard is mounted. */
  onAlign?: (holder: ToolHolder) => void;
}

export function ToolHolders({ machine, change, jobTools, onAlign }: Props) {
  const holders = machine.holders ?? [];
  const setHolder = (id: string, patch: Partial<ToolHolder>) =>
    change({ holders: holders.map((h) => (h.id === id ? { ...h, ...patch } : h)) });
  const add = () => {
    const h: ToolHolder = { id: newHolderId(), name: newHolderName(holders), offset: [0, 0] };
    change({ holders: [...holders, h], penHolder: machine.penHolder ?? h.id });
  };
  const remove = (id: string) => {
    const rest = holders.filter((h) => h.id !== id);
    const penHolders = Object.fromEntries(Object.entries(machine.penHolders ?? {}).filter(([, v]) => v !== id));
    change({ holders: rest, penHolders,
      penHolder: machine.penHolder === id ? rest[0]?.id ?? null : machine.penHolder ?? null });
  };
  const choice = (h: ToolHolder) => `${h.name} (${offsetText(h.offset)})`;
  const pens = jobTools.filter((t) => t.label === 'Pen' && t.color);
  return (
    <details className="pm-plot-section pm-plot-holders">
      <summary>Tool holders: {holderSummary(machine)}</summary>
      <p className="pm-plot-note">
        A holder that clamps beside the blade, such as a pen adapter, puts its tip a little way from the blade point,
        so pen lines land that far from the cuts. Add the holder and align it once; every pen&apos;s run is then moved
        to compensate.
      </p>
      {holders.map((h) => (
        <div key={h.id} className="pm-plot-holder" data-holder={h.id}>
          <label className="pm-plot-field">
            <span>Holder name</span>
            <input type="text" value={h.name} onChange={(e) => setHolder(h.id, { name: e.target.value })} />
          </label>
          <button type="button" className="pm-button" disabled={!onAlign} onClick={() => onAlign?.(h)}>Align…</button>
          <button type="button" className="pm-button" onClick={() => remove(h.id)}>Remove</button>
          <OffsetField label="X" value={h.offset[0]} commit={(x) => setHolder(h.id, { offset: [x, h.offset[1]] })} />
          <OffsetField label="Y" value={h.offset[1]} commit={(y) => setHolder(h.id, { offset: [h.offset[0], y] })} />
        </div>
      ))}
      <button type="button" className="pm-button" onClick={add}>Add holder</button>
      {holders.length > 0 && (
        <>
          <label className="pm-plot-field">
            <span>Pens run in</span>
            <select value={machine.penHolder ?? ''} onChange={(e) => change({ penHolder: e.target.value || null })}>
              <option value="">The blade&apos;s own position</option>
              {holders.map((h) => <option key={h.id} value={h.id}>{choice(h)}</option>)}
            </select>
          </label>
          <p className="pm-plot-note">
            Offsets are along the machine&apos;s own axes, as the wizard measures them. A typed offset is the
            holder&apos;s tip relative to the blade point.
          </p>
          {pens.length > 0 && (
            <div className="pm-plot-section">
              <h4 className="pm-plot-heading">This job&apos;s pens</h4>
              {pens.map((t) => {
                const color = t.color as string;
                const map = machine.penHolders ?? {};
                const value = !Object.hasOwn(map, color) ? '*same' : map[color] ?? '*blade';
                return (
                  <label key={color} className="pm-plot-field">
                    <span>{shortName(t)}</span>
                    <select value={value} onChange={(e) => {
                      const next = { ...map };
                      if (e.target.value === '*same') delete next[color];
                      else next[color] = e.target.value === '*blade' ? null : e.target.value;
                      change({ penHolders: next });
                    }}>
                      <option value="*same">Same as above</option>
                      <option value="*blade">The blade&apos;s own position</option>
                      {holders.map((h) => <option key={h.id} value={h.id}>{choice(h)}</option>)}
                    </select>
                  </label>
                );
              })}
            </div>
          )}
        </>
      )}
    </details>
  );
}
