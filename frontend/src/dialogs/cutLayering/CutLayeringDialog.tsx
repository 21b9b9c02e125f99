import * as Dialog from '@radix-ui/react-dialog';
import clsx from 'clsx';
import { useEffect, useMemo, useState } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { dialogSlice } from '../../store/slices';
import { cssToHex } from '../../store/colors';
import { errorText, selectionIds } from '../cutops/cutopsFields';
import { type ChartColor, VINYL_CHARTS } from './charts';
import { nearestIndex } from './colorMatch';
import {
  COVERED_TAIL, fieldPx, gapText, type LayerMethod, type LayerReport, layerCount, METHODS, nothingLine, skippedLine,
  summaryLine,
} from './layeringLines';
import { isHex6, setStash, stash, subscribeStash, withEntry, withoutEntry } from './stash';

const MARKS_HELP = 'A small triangle in each corner of the design, cut in every color, so the layers line up by '
  + 'their corners when they are laid up.';

function useStash() {
  const [list, setList] = useState(stash);
  useEffect(() => subscribeStash(() => setList(stash())), []);
  return list;
}

/** The Cut Layering dialog, mounted while `colorLayersOpen` is set. */
export function CutLayeringDialog() {
  const open = useEditorStore((s) => s.colorLayersOpen);
  if (!open) return null;
  return <CutLayeringBody />;
}

function CutLayeringBody() {
  const store = useStore();
  const state = useEditorStore(dialogSlice);
  const editor = store.editor;
  const unit = store.unit;
  const ids = selectionIds(state);
  const saved = useStash();
  const [method, setMethod] = useState<LayerMethod>('vinyl');
  const [gap, setGap] = useState(gapText(0.3, unit));
  const [chartId, setChartId] = useState('none');
  const [marks, setMarks] = useState(true);
  const [size, setSize] = useState(gapText(6, unit));
  const [margin, setMargin] = useState(gapText(5, unit));
  const [keep, setKeep] = useState(false);
  const [hex, setHex] = useState('#');
  const [name, setName] = useState('');
  const [lines, setLines] = useState<string[] | null>(null);
  const [covered, setCovered] = useState<{ color: string; name: string }[]>([]);
  const [error, setError] = useState<string | null>(null);
  const close = () => store.setDialogOpen('colorLayersOpen', false);
  const m = METHODS.find((x) => x.method === method)!;

  const idsKey = ids.join(',');
  const colors = useMemo(() => {
    const out: string[] = [];
    const add = (c: unknown) => {
      if (typeof c !== 'string') return;
      const h = cssToHex(c).slice(0, 7).toLowerCase();
      if (!out.includes(h)) out.push(h);
    };
    if (!ids.length) for (const c of editor.documentColors()) add(c.color);
    else for (const id of ids) {
      if (editor.isImage(id)) continue;
      const item = editor.objectRenderItem(id);
      add(item?.fill ?? item?.stroke?.color);
    }
    return out;
  }, [editor, idsKey, state.docChange]);

  const chart: readonly ChartColor[] | null = chartId === 'stash' ? saved
    : VINYL_CHARTS.find((c) => c.id === chartId)?.colors ?? null;
  const layers = layerCount(colors, chart);

  const build = () => {
    setError(null);
    const sizePx = fieldPx(size, unit, Number.NaN);
    const options = {
      mode: m.mode, gap: m.mode === 'stack' ? 0 : fieldPx(gap, unit, 0),
      marks: marks && sizePx > 0 ? { size: sizePx, margin: fieldPx(margin, unit, 0) } : null,
      chart: chart ? chart.map((c) => ({ hex: c.hex, name: c.name })) : [], keepOriginals: keep,
    };
    try {
      const report = editor.layerByColor(ids, options) as unknown as LayerReport;
      const made = report.layers.filter((l) => !l.empty);
      if (!made.length) { setError(nothingLine(report.skipped.length)); return; }
      store.setSelection(made.flatMap((l) => [l.objectId, l.marksId].filter((x): x is number => x !== null)));
      store.bump();
      const empty = report.layers.filter((l) => l.empty);
      if (!empty.length && !report.skipped.length) { close(); return; }
      setCovered(empty.map((l) => ({ color: l.color, name: l.name })));
      setLines(report.skipped.length ? [skippedLine(report.skipped.length)] : []);
    } catch (e) {
      setError(errorText(e));
    }
  };
  const field = (id: string, label: string, value: string, set: (v: string) => void, step: number, min?: number) => (
    <>
      <label htmlFor={id}>{label} ({unit})</label>
      <input id={id} type="number" step={step} min={min} value={value} onChange={(e) => set(e.target.value)} />
    </>
  );
  const hint = chartId === 'stash'
    ? 'The colors you actually have. Add the sheets on your shelf and the artwork is matched to them.'
    : VINYL_CHARTS.find((c) => c.id === chartId)?.hint;
  return (
    <Dialog.Root open onOpenChange={(o) => !o && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-cut-layering">
          <Dialog.Title className="pm-dialog-title">Cut Layering</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">
            Each color is welded into one outline on a layer of its own, bottom color first, ready to cut one sheet
            at a time.
          </Dialog.Description>
          <div role="radiogroup" aria-label="How the colors are cut" className="pm-segmented">
            {METHODS.map((x) => (
              <button key={x.method} type="button" role="radio" aria-checked={method === x.method}
                className={clsx('pm-button', method === x.method && 'pm-button-primary')}
                onClick={() => { setMethod(x.method); setGap(gapText(x.gapMm, unit)); }}>{x.label}</button>
            ))}
          </div>
          <p className="pm-dialog-note">{m.hint}</p>
          <div className="pm-form-grid">
            {m.mode === 'knockout' && <>
              <label htmlFor="pm-layer-gap" title="Positive leaves backing showing between colors. Zero cuts them flush. Negative overlaps the upper color onto the lower by this much.">Gap ({unit})</label>
              <input id="pm-layer-gap" type="number" step={unit === 'in' ? 0.01 : 0.1} value={gap}
                title="Positive leaves backing showing between colors. Zero cuts them flush. Negative overlaps the upper color onto the lower by this much."
                onChange={(e) => setGap(e.target.value)} />
            </>}
            <label htmlFor="pm-layer-chart">Match colors to</label>
            <select id="pm-layer-chart" value={chartId} onChange={(e) => setChartId(e.target.value)}>
              <option value="none">Keep as drawn</option>
              {VINYL_CHARTS.map((c) => <option key={c.id} value={c.id}>{c.label}</option>)}
              <option value="stash">My stash ({saved.length})</option>
            </select>
          </div>
          {hint && <p className="pm-dialog-note">{hint}</p>}
          {chartId === 'stash' && (
            <div className="pm-stash">
              {saved.map((e) => (
                <span key={e.hex} className="pm-stash-entry">
                  <span className="pm-swatch" style={{ backgroundColor: e.hex }} /> {e.name || e.hex}
                  <button type="button" className="pm-icon-button" title="Remove from stash" aria-label="Remove from stash"
                    onClick={() => setStash(withoutEntry(stash(), e.hex))}>×</button>
                </span>
              ))}
              <div className="pm-stash-add">
                <input type="color" title="Pick the color" value={isHex6(hex) ? hex : '#808080'}
                  onChange={(e) => setHex(e.target.value)} />
                <input type="text" placeholder="#rrggbb" aria-label="Hex" value={hex} onChange={(e) => setHex(e.target.value)} />
                <input type="text" placeholder="Name (e.g. 651 Red)" aria-label="Name" value={name}
                  onChange={(e) => setName(e.target.value)} />
                <button type="button" className="pm-button" disabled={!isHex6(hex)}
                  onClick={() => { setStash(withEntry(stash(), hex, name)); setHex('#'); setName(''); }}>Add</button>
              </div>
              <button type="button" className="pm-button" onClick={() => {
                let next = stash();
                for (const c of colors) if (!next.some((e) => e.hex === c)) next = withEntry(next, c, '');
                setStash(next);
              }}>Add the artwork's colors</button>
            </div>
          )}
          {chart && chart.length > 0 && (
            <ul className="pm-chart-preview">
              {chart.map((target, i) => {
                const from = colors.filter((c) => nearestIndex(c, chart) === i);
                if (!from.length) return null;
                return (
                  <li key={target.hex + i}>
                    {from.map((c) => <span key={c} className="pm-swatch" style={{ backgroundColor: c }} title={c} />)}
                    {' → '}<span className="pm-swatch" style={{ backgroundColor: target.hex }} /> {target.name || target.hex}
                  </li>
                );
              })}
            </ul>
          )}
          <label className="pm-check">
            <input type="checkbox" checked={marks} onChange={(e) => setMarks(e.target.checked)} />
            Registration marks in every layer
          </label>
          {marks && <div className="pm-form-grid">
            {field('pm-layer-size', 'Size', size, setSize, unit === 'in' ? 0.05 : 1, 0)}
            {field('pm-layer-margin', 'Margin', margin, setMargin, unit === 'in' ? 0.05 : 1, 0)}
          </div>}
          <p className="pm-dialog-note">{MARKS_HELP}</p>
          <label className="pm-check">
            <input type="checkbox" checked={keep} onChange={(e) => setKeep(e.target.checked)} />
            Keep the original artwork (hidden)
          </label>
          <p className="pm-dialog-note" role="status">{summaryLine(ids.length, colors.length, layers, !!chart)}</p>
          {covered.map((c) => (
            <p key={c.color} className="pm-dialog-note">
              <span className="pm-swatch" style={{ backgroundColor: c.color }} /> {c.name}{COVERED_TAIL}
            </p>
          ))}
          {lines?.map((l) => <p key={l} className="pm-dialog-note">{l}</p>)}
          {error && <p className="pm-error-line" role="alert">{error}</p>}
          <div className="pm-dialog-buttons">
            {lines ? <button type="button" className="pm-button pm-button-primary" onClick={close}>Done</button> : <>
              <button type="button" className="pm-button" onClick={close}>Cancel</button>
              <button type="button" className="pm-button pm-button-primary" disabled={!colors.length}
                onClick={build}>Build layers</button>
            </>}
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
