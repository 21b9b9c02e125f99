// The Plotter dialog's "Print & Cut" section: the document's registration
// mark settings, applied as they change, a check that the marks fit the
// artboard, and the way to print the sheet with them.
import { useState } from 'react';
import type { RegMarkSettings } from '../../engine/records';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { activeProjectOf } from '../../store/slices';
import type { CatalogEntry } from '../plot/options';
import { jobLanguage } from '../plot/options';
import { marksOnArtboard, offsetFrom, originSentence, readOverlay, thicknessFrom } from './marks';
import { PrintWithMarksDialog } from './PrintWithMarksDialog';
import './printAndCut.css';

const ORIENTS: [string, string][] = [
  ['f180', 'Default (Skycut C-series)'], ['r0', 'No change'], ['r90', 'Rotate 90° CW'], ['r180', 'Rotate 180°'],
  ['r270', 'Rotate 270° CW'], ['f0', 'Mirror (swap X/Y)'], ['f90', 'Mirror + 90° CW'], ['f270', 'Mirror + 270° CW'],
];

/** A number field whose every change is stored; the typed text stays on view until the field is left. */
function StoredNumber({ label, value, min, step, parse, store }: {
  label: string; value: number; min: number; step: number; parse: (t: string) => number; store: (v: number) => void;
}) {
  const [text, setText] = useState<string | null>(null);
  return (
    <label className="pm-plot-field">
      <span>{label}</span>
      <input type="number" min={min} step={step} value={text ?? String(value)}
        onChange={(e) => { setText(e.target.value); store(parse(e.target.value)); }} onBlur={() => setText(null)} />
    </label>
  );
}

export function PrintAndCutSection({ catalog }: { catalog: CatalogEntry | null }) {
  const store = useStore();
  const s = useEditorStore((st) => ({ regMarkOverlay: st.regMarkOverlay, marks: activeProjectOf(st).settings.regMarks, docChange: st.docChange }));
  const { marks } = s;
  const overlay = readOverlay(s.regMarkOverlay);
  const [printing, setPrinting] = useState(false);
  const set = (patch: Partial<RegMarkSettings>) => store.setRegMarks({ ...marks, ...patch });
  const noCamera = !!catalog && jobLanguage(catalog) === 'hpgl' && catalog.capabilities?.print_and_cut == null;
  const past = marks.enabled && overlay !== null && !marksOnArtboard(overlay, store.editor.width, store.editor.height);
  return (
    <section className="pm-plot-section pm-pnc" aria-label="Print & Cut">
      <h4 className="pm-plot-heading">Print &amp; Cut</h4>
      <label className="pm-plot-check">
        <input type="checkbox" checked={marks.enabled} onChange={(e) => set({ enabled: e.target.checked })} />
        Registration marks (print &amp; cut)
      </label>
      <p className="pm-plot-note">
        {marks.enabled
          ? 'Drawn on the artboard and printed with the sheet; the cutter aligns the cut to them. Saved with this document.'
          : 'Off: the design is cut as drawn, with no marks. Turn on for a print-and-cut job.'}
      </p>
      {marks.enabled && noCamera && (
        <p className="pm-plot-note" data-testid="pnc-no-camera">
          The selected machine has no registration camera, so it will cut the design as a plain job. The marks still
          print, for a machine that can read them.
        </p>
      )}
      {marks.enabled && (
        <>
          <label className="pm-plot-field">
            <span>Placement</span>
            <select value={marks.placement}
              onChange={(e) => set({ placement: e.target.value === 'page' ? 'page' : 'objects' })}>
              <option value="objects">Around objects</option>
              <option value="page">Relative to page</option>
            </select>
          </label>
          <label className="pm-plot-field">
            <span>Mark size</span>
            <select value={marks.shape} onChange={(e) => set({ shape: e.target.value === 'l9' ? 'l9' : 'l20' })}>
              <option value="l20">L 20 × 20 mm</option>
              <option value="l9">L 9 × 9 mm</option>
            </select>
          </label>
          <StoredNumber label={marks.placement === 'page' ? 'Mark offset (mm), inset from the page'
            : 'Mark offset (mm), outside the objects'} value={marks.offset} min={0} step={1} parse={offsetFrom}
            store={(offset) => set({ offset })} />
          <StoredNumber label="Line thickness (mm)" value={marks.thickness} min={0.1} step={0.1} parse={thicknessFrom}
            store={(thickness) => set({ thickness })} />
          <details className="pm-plot-section">
            <summary>Marker tuning (experimental)</summary>
            <p className="pm-plot-note">
              The Skycut camera command format is unverified. If the cut overshoots a mark or comes out rotated, try
              these, then re-print &amp; cut.
            </p>
            <label className="pm-plot-field">
              <span>Cut orientation</span>
              <select value={marks.marker_orient} onChange={(e) => set({ marker_orient: e.target.value })}>
                {ORIENTS.map(([v, l]) => <option key={v} value={v}>{l}</option>)}
              </select>
            </label>
            <label className="pm-plot-check">
              <input type="checkbox" checked={marks.swap_dims} onChange={(e) => set({ swap_dims: e.target.checked })} />
              Swap width/height order (TB26 / FSIZE)
            </label>
            <label className="pm-plot-field">
              <span>Working field (FSIZE)</span>
              <select value={marks.fsize_source} onChange={(e) => set({ fsize_source: e.target.value })}>
                <option value="mark_rect">Mark rectangle</option>
                <option value="design_box">Design bounds</option>
              </select>
            </label>
          </details>
        </>
      )}
      {past && (
        <p className="pm-error-line" data-testid="pnc-past-page">
          Marks extend past the page. Reduce the mark offset above or the design size.
        </p>
      )}
      <button type="button" className="pm-button" disabled={!marks.enabled} onClick={() => setPrinting(true)}>
        Print with marks…
      </button>
      <p className="pm-plot-note" data-testid="pnc-origin">{originSentence(marks.enabled ? overlay : null)}</p>
      {printing && <PrintWithMarksDialog onClose={() => setPrinting(false)} />}
    </section>
  );
}
