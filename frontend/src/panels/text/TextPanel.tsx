// The Text panel of the right sidebar, shown while the primary selected
// object is a text: font and style, size and spacing, alignment, the
// straight / arc / path layouts, warp and fit-in-a-shape distortions,
// kerning and conversion to paths.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import type { EditorStore } from '../../store/editorStore';
import { TextChanges } from '../../text/apply';
import { ensurePageFont, type FontFaceInfo, loadFaces, recordRecent } from '../../text/fonts';
import {
  type Align, adjustedCount, clampedField, leadingField, numberField, positiveField, readTextMeta, type RunAlign,
  type TextDistort, type TextLayout, type TextMeta, WARP_STYLES,
} from '../../text/meta';
import { NumberField } from '../inspector/NumberField';
import { Segmented } from '../inspector/Segmented';
import { FontPicker } from './FontPicker';
import './text.css';

type ArcMemory = { radius: number; sweep_deg: number; flip: boolean; offset: number };
type WarpMemory = { bend: number; horizontal: number; vertical: number };

const ALIGNS: { value: Align; label: string }[] = [
  { value: 'left', label: 'Align left' }, { value: 'center', label: 'Align center' }, { value: 'right', label: 'Align right' },
];
const SHAPES = [
  { value: 'straight', label: 'Straight' }, { value: 'arc', label: 'Arc' }, { value: 'path', label: 'On a path' },
] as const;
const POSITIONS: { value: RunAlign; label: string }[] = [
  { value: 'start', label: 'Start' }, { value: 'center', label: 'Center' }, { value: 'end', label: 'End' },
];

/** The Style list: the family's faces, or one upright/italic entry; the current face first when missing. */
export function styleOptions(faces: readonly FontFaceInfo[], weight: number, italic: boolean): FontFaceInfo[] {
  const list = faces.length ? [...faces] : [{ label: italic ? 'Italic' : 'Regular', weight: 400, italic }];
  if (!list.some((f) => f.weight === weight && f.italic === italic)) {
    list.unshift({ label: `${weight}${italic ? ' Italic' : ''}`, weight, italic });
  }
  return list;
}

const faceValue = (weight: number, italic: boolean) => `${weight}:${italic ? 'i' : 'n'}`;

export function TextPanel() {
  const store = useStore();
  const { selectedId, picking } = useEditorStore((s) => ({ selectedId: s.selectedId, docChange: s.docChange,
    picking: s.selectedId !== null && s.pickPathFor === s.selectedId ? s.pickPathPurpose : null }));
  const record = selectedId !== null ? store.editor.textMeta(selectedId) : undefined;
  if (selectedId === null || !record) return null;
  return <TextPanelBody key={selectedId} store={store} id={selectedId} meta={readTextMeta(record)} picking={picking} />;
}

function TextPanelBody({ store, id, meta, picking }: { store: EditorStore; id: number; meta: TextMeta; picking: string | null }) {
  const [error, setError] = useState<string | null>(null);
  const [faces, setFaces] = useState<FontFaceInfo[]>([]);
  const storeRef = useRef(store);
  storeRef.current = store;
  const changes = useMemo(() => new TextChanges(() => storeRef.current, setError), []);
  useEffect(() => () => changes.drop(), [changes]);
  const arc = useRef<ArcMemory>(meta.layout.type === 'arc'
    ? { radius: meta.layout.radius, sweep_deg: meta.layout.sweep_deg, flip: meta.layout.flip, offset: meta.layout.offset }
    : { radius: 240, sweep_deg: 140, flip: false, offset: 0 });
  const warp = useRef<WarpMemory>(meta.distort.type === 'warp'
    ? { bend: meta.distort.bend, horizontal: meta.distort.horizontal, vertical: meta.distort.vertical }
    : { bend: 50, horizontal: 0, vertical: 0 });
  // The meta a slider drag last sent, committed on release.
  const dragged = useRef<TextMeta | null>(null);

  useEffect(() => {
    let live = true;
    void loadFaces(meta.family).then((f) => { if (live) setFaces(f); });
    return () => { live = false; };
  }, [meta.family]);

  const apply = (next: TextMeta, commit = true) => changes.apply(id, next, commit);
  const setLayout = (layout: TextLayout) => {
    if (layout.type === 'arc') arc.current = { radius: layout.radius, sweep_deg: layout.sweep_deg, flip: layout.flip, offset: layout.offset };
    apply({ ...meta, layout });
  };
  const setDistort = (distort: TextDistort, commit = true) => {
    if (distort.type === 'warp') warp.current = { bend: distort.bend, horizontal: distort.horizontal, vertical: distort.vertical };
    const next = { ...meta, distort };
    if (!commit) dragged.current = next;
    apply(next, commit);
  };
  const release = () => {
    if (dragged.current) apply(dragged.current, true);
    dragged.current = null;
  };

  const chooseShape = (shape: 'straight' | 'arc' | 'path') => {
    const l = meta.layout;
    if (shape === 'straight') setLayout({ type: 'straight' });
    else if (shape === 'arc') {
      if (l.type !== 'arc') setLayout({ type: 'arc', ...arc.current, align: l.type === 'path' ? l.align : 'center' });
    } else if (l.type !== 'path') store.setPickPathFor(id, 'baseline');
  };
  const chooseDistort = (value: string) => {
    if (value === 'none') setDistort({ type: 'none' });
    else if (value === 'shape') store.setPickPathFor(id, 'shape');
    else setDistort({ type: 'warp', style: value.slice(5), ...warp.current });
  };

  const options = styleOptions(faces, meta.weight, meta.italic);
  const layout = meta.layout;
  const distort = meta.distort;
  const adjusted = adjustedCount(meta.kerning);
  return (
    <section className="pm-inspector pm-text-panel" aria-label="Text">
      <h2 className="pm-panel-title">Text</h2>
      <div className="pm-inspector-body">
        <FontPicker family={meta.family} onChoose={(family) => {
          void ensurePageFont(family, meta.weight, meta.italic);
          recordRecent(family);
          apply({ ...meta, family });
        }} />
        <button type="button" title="Browse the Google Fonts catalog and add fonts"
          onClick={() => store.setDialogOpen('googleFontsOpen', true)}>Google Fonts…</button>
        <label className="pm-field">
          <span>Style</span>
          <select value={faceValue(meta.weight, meta.italic)} onChange={(e) => {
            const f = options.find((o) => faceValue(o.weight, o.italic) === e.target.value);
            if (!f) return;
            void ensurePageFont(meta.family, f.weight, f.italic);
            apply({ ...meta, weight: f.weight, italic: f.italic });
          }}>
            {options.map((o) => <option key={faceValue(o.weight, o.italic)} value={faceValue(o.weight, o.italic)}>{o.label}</option>)}
          </select>
        </label>
        <div className="pm-field-grid">
          <NumberField label="Size" shown={String(meta.size)} step={1} min={1}
            onApply={(t) => apply({ ...meta, size: positiveField(t) })} />
          <NumberField label="Tracking" shown={String(meta.tracking)} step={5}
            title="Letter-spacing for the whole run (per-mille em)"
            onApply={(t) => apply({ ...meta, tracking: numberField(t) })} />
          <NumberField label="Width %" shown={String(meta.width)} step={5} min={1} max={400}
            title="Character width as a percentage of the font's own (100 = as designed)"
            onApply={(t) => apply({ ...meta, width: clampedField(t, 1, 400, meta.width) })} />
          <NumberField label="Slant°" shown={String(meta.slant)} min={-60} max={60}
            title="Lean the letters: positive to the right, negative to the left"
            onApply={(t) => apply({ ...meta, slant: clampedField(t, -60, 60, meta.slant) })} />
          <LeadingField value={meta.leading} onApply={(leading) => apply({ ...meta, leading })} />
        </div>
        {layout.type === 'straight' && (
          <Segmented label="Align" options={ALIGNS} value={meta.align} onChoose={(align) => apply({ ...meta, align })} />
        )}
        <Segmented label="Shape" options={SHAPES} value={layout.type} onChoose={chooseShape} />
        {layout.type === 'arc' && (
          <div className="pm-field-grid">
            <NumberField label="Radius" shown={String(layout.radius)} step={10} min={1}
              onApply={(t) => setLayout({ ...layout, radius: positiveField(t) })} />
            <NumberField label="Sweep°" shown={String(layout.sweep_deg)} step={5} min={1} max={360}
              onApply={(t) => setLayout({ ...layout, sweep_deg: Math.min(360, Math.max(1, positiveField(t))) })} />
          </div>
        )}
        {layout.type === 'path' && (
          <button type="button" onClick={() => store.setPickPathFor(id, 'baseline')}>
            {picking === 'baseline' ? 'Click a path on the canvas…' : 'Pick baseline path'}
          </button>
        )}
        {layout.type !== 'straight' && (
          <>
            <Segmented label="Position" options={POSITIONS} value={layout.align}
              onChoose={(align) => setLayout({ ...layout, align })} />
            <label className="pm-check">
              <input type="checkbox" checked={layout.flip} onChange={(e) => setLayout({ ...layout, flip: e.target.checked })} />
              {layout.type === 'arc' ? 'Along the bottom of the circle' : 'Other side of the path'}
            </label>
            <NumberField label="Offset" shown={String(layout.offset)} step={1}
              title="Lift the letters off the baseline (px); negative lowers them"
              onApply={(t) => setLayout({ ...layout, offset: numberField(t) })} />
          </>
        )}
        <label className="pm-field">
          <span>Distort</span>
          <select value={distort.type === 'warp' ? `warp:${distort.style}` : distort.type}
            onChange={(e) => chooseDistort(e.target.value)}>
            <option value="none">None</option>
            <optgroup label="Warp">
              {WARP_STYLES.map(([v, label]) => <option key={v} value={`warp:${v}`}>{label}</option>)}
            </optgroup>
            <option value="shape">Fit inside a shape</option>
          </select>
        </label>
        {distort.type === 'warp' && (['bend', 'horizontal', 'vertical'] as const).map((k) => (
          <PercentSlider key={k} label={{ bend: 'Bend', horizontal: 'Horizontal taper', vertical: 'Vertical taper' }[k]}
            value={distort[k]} min={-100} max={100} title="Double-click to reset to 0"
            onDrag={(v) => setDistort({ ...distort, [k]: v }, false)} onRelease={release}
            onReset={() => setDistort({ ...distort, [k]: 0 })} />
        ))}
        {distort.type === 'shape' && (
          <>
            <button type="button" onClick={() => store.setPickPathFor(id, 'shape')}>
              {picking === 'shape' ? 'Click a shape on the canvas…' : 'Pick a different shape'}
            </button>
            <PercentSlider label="Side margin" value={distort.margin} min={0} max={45}
              title="Keep the lettering out of the shape's narrow left and right ends"
              onDrag={(v) => setDistort({ ...distort, margin: v }, false)} onRelease={release} />
          </>
        )}
        <div className="pm-button-row">
          {meta.content !== '' && (
            <button type="button" onClick={() => store.setDialogOpen('kerningOpen', true)}>
              {adjusted ? `Kerning… (${adjusted})` : 'Kerning…'}
            </button>
          )}
          <button type="button" onClick={() => { store.editor.convertTextToPaths(id); store.bump(); }}>Convert to paths</button>
        </div>
        {error && <p className="pm-error-line" role="alert">{error}</p>}
      </div>
    </section>
  );
}

function LeadingField({ value, onApply }: { value: number | null; onApply: (v: number | null) => void }) {
  const [text, setText] = useState<string | null>(null);
  const shown = value === null ? '' : String(value);
  return (
    <label className="pm-field" title="Line height in px (blank = auto, 1.2×size)">
      <span>Leading</span>
      <input type="number" min={0} placeholder="auto" value={text ?? shown}
        onFocus={() => setText(shown)} onChange={(e) => setText(e.target.value)}
        onBlur={() => { if (text !== null && text !== shown) onApply(leadingField(text)); setText(null); }}
        onKeyDown={(e) => { if (e.key === 'Enter') e.currentTarget.blur(); }} />
    </label>
  );
}

/** A slider labelled with its rounded percentage; it redraws while dragged and commits on release. */
function PercentSlider({ label, value, min, max, title, onDrag, onRelease, onReset }: {
  label: string; value: number; min: number; max: number; title: string;
  onDrag: (v: number) => void; onRelease: () => void; onReset?: () => void;
}) {
  const [live, setLive] = useState<number | null>(null);
  useEffect(() => {
    if (live === null) return;
    const end = () => { setLive(null); onRelease(); };
    window.addEventListener('pointerup', end, { once: true });
    return () => window.removeEventListener('pointerup', end);
  }, [live, onRelease]);
  const shown = live ?? value;
  return (
    <label className="pm-field" title={title} onDoubleClick={onReset}>
      <span>{label} {Math.round(shown)}%</span>
      <input type="range" aria-label={label} min={min} max={max} step={1} value={shown}
        onChange={(e) => { const v = Number(e.target.value); setLive(v); onDrag(v); }}
        onKeyUp={() => { if (live !== null) { setLive(null); onRelease(); } }} />
    </label>
  );
}
