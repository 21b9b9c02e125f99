import clsx from 'clsx';
import { useEffect, useMemo, useRef, useState } from 'react';
import { halftoneFromImage, halftoneFromPng } from '../../bridge/commands';
import { failureText } from '../../bridge/invoke';
import { useShowFileNote } from '../../shell/FileErrorDialog';
import { openDialog } from '../../bridge/plugins';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { selectedOf } from '../../store/slices';
import type { EditorStore } from '../../store/editorStore';
import { baseName } from '../../store/units';
import { loadFamilies } from '../../text/fonts';
import { countText, statusLine } from '../vectorize/fields';
import { useAutoStart, useHintKey, useNewestRequest, useSeconds, useSvgUrl } from '../vectorize/hooks';
import { imageDataUrl, TRACE_IMAGE_FILTER } from '../vectorize/imageSource';
import { NumberField } from '../vectorize/NumberField';
import { TraceDialogFrame } from '../vectorize/TraceDialogFrame';
import {
  advancedControls, type Control, DEFAULT_HALFTONE_OPTIONS, defaultFamily, groupHint, type HalftoneOptions,
  halftoneRequest, HEAVY_STROKE_NODES, type HintGroup, imagePathHint, LAYOUTS, PATTERN_GROUPS, patternControls,
  patternLabel, type Pattern, rangeOf, type RequestInput, seedFromText, STAMPS, stampSource, TONE_CONTROLS, TONES,
  type Tone, VEXEL_FILLS,
} from './imagePathPlan';
import { insertPattern, type PatternSource } from './insertPattern';
import { renderSelection } from './selectionSource';

interface PatternResult {
  svg: string;
  strokes: number;
  nodes: number;
}

/** Kept between openings in one session; a selection source is captured again at every opening. */
interface Session {
  opts: HalftoneOptions;
  source: PatternSource | null;
  result: PatternResult | null;
  resultKey: string | null;
  lastKey: string | null;
  seconds: number | null;
  stampText: string;
  family: string;
  fitArtboard: boolean;
  removeSource: boolean;
  auto: boolean;
}

const PRODUCT = 'Korvantile';
let kept: Session = {
  opts: DEFAULT_HALFTONE_OPTIONS, source: null, result: null, resultKey: null, lastKey: null, seconds: null,
  stampText: PRODUCT.slice(0, 5).toUpperCase(), family: '', fitArtboard: false, removeSource: false, auto: true,
};

const PATTERN_VIEWS: { id: 'result' | 'original'; label: string }[] = [{ id: 'result', label: 'Result' }, { id: 'original', label: 'Original' }];
/** The Image Path dialog, mounted while `imagePathOpen` is set. */
export function ImagePathDialog() {
  const store = useStore();
  const ids = useEditorStore((s) => (s.imagePathOpen ? selectedOf(s) : null));
  if (!ids) return null;
  return <ImagePathBody selected={ids} store={store} />;
}

function captureStamps(store: EditorStore, ids: number[]): string[] {
  try {
    return ids.map((id) => store.editor.toSvg([id]));
  } catch {
    return [];
  }
}

function ImagePathBody({ selected, store }: { selected: number[]; store: EditorStore }) {
  const editor = store.editor;
  // What was selected as the dialog opened; later selection changes do not move it.
  const [captured] = useState(() => ({ ids: selected, svgs: captureStamps(store, selected) }));
  const [s, setS] = useState<Session>(() => (kept.source?.kind === 'selection' || selected.length > 0
    ? { ...kept, source: null, result: null, resultKey: null, lastKey: null, seconds: null } : kept));
  const patch = (p: Partial<Session>) => setS((prev) => ({ ...prev, ...p }));
  const setOpt = <K extends keyof HalftoneOptions>(k: K, v: HalftoneOptions[K]) =>
    setS((prev) => ({ ...prev, opts: { ...prev.opts, [k]: v } }));
  const [rendering, setRendering] = useState(false);
  const [inserting, setInserting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [view, setView] = useState<'result' | 'original'>('result');
  const [families, setFamilies] = useState<string[]>([]);
  const renders = useRef(0);
  useEffect(() => { kept = s; }, [s]);

  useEffect(() => {
    void loadFamilies().then(setFamilies);
  }, []);

  const renderSource = async (tone: Tone) => {
    const mine = ++renders.current;
    setRendering(true);
    setError(null);
    try {
      const picture = await renderSelection(editor, captured.ids, tone);
      if (renders.current !== mine) return;
      setS((prev) => ({ ...prev, source: { kind: 'selection', ...picture },
        ...(prev.source?.kind === 'file' ? { result: null, resultKey: null } : {}) }));
    } catch (failure) {
      if (renders.current === mine) setError(failureText(failure));
    } finally {
      if (renders.current === mine) setRendering(false);
    }
  };

  useEffect(() => {
    if (captured.ids.length === 0) return;
    void renderSource(captured.ids.some((id) => editor.isImage(id)) ? 'drawn' : 'solid');
    // Once, as the dialog opens.
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  const family = s.family || defaultFamily(families);
  const source = stampSource(s.opts, { text: s.stampText, family, svgs: captured.svgs });
  const input: RequestInput | null = s.source === null ? null : s.source.kind === 'file' ? { path: s.source.path }
    : { ids: s.source.ids, tone: s.source.tone, oversample: s.source.oversample };
  const request = useMemo(() => (input === null ? null : halftoneRequest(input, s.opts, source)),
    // The key is the request's whole identity.
    [JSON.stringify(input), s.opts, JSON.stringify(source)]); // eslint-disable-line react-hooks/exhaustive-deps
  const key = request?.key ?? null;

  const requests = useNewestRequest<PatternResult>((r) => {
    if (r.ok) {
      patch({ result: r.value, resultKey: r.key, lastKey: r.key, seconds: r.seconds });
      setView('result');
    } else {
      patch({ lastKey: r.key, result: null, resultKey: null, seconds: null });
      setError(failureText(r.error));
    }
  });
  const generating = requests.running;
  const busy = useSeconds(generating);

  const generate = () => {
    if (request === null || s.source === null) return;
    const src = s.source;
    setError(null);
    requests.start(request.key, () => (src.kind === 'file'
      ? halftoneFromImage(src.path, request.opts, source)
      : halftoneFromPng(src.png, request.opts, source)));
  };
  useAutoStart(s.auto && key !== null && !generating && !inserting && !rendering && key !== s.lastKey
    && requests.due(key), key, generate);

  const choose = async () => {
    const path = await openDialog({ multiple: false, filters: [TRACE_IMAGE_FILTER] });
    if (!path) return;
    renders.current += 1;
    setRendering(false);
    requests.disown();
    setError(null);
    setView('result');
    patch({ source: { kind: 'file', path, url: null }, result: null, resultKey: null, lastKey: null, seconds: null });
    try {
      const url = await imageDataUrl(path);
      setS((prev) => (prev.source?.kind === 'file' && prev.source.path === path
        ? { ...prev, source: { ...prev.source, url } } : prev));
    } catch (failure) {
      console.warn('original view skipped:', failure);
    }
  };

  const close = () => store.setDialogOpen('imagePathOpen', false);
  const showNote = useShowFileNote();

  const insert = async () => {
    if (!s.result || !s.source) return;
    setInserting(true);
    setError(null);
    try {
      const { ids, note } = await insertPattern(store, s.result.svg, s.source, s.removeSource);
      store.bump();
      store.setSelection(ids);
      if (s.fitArtboard && store.fitArtboardToArtwork()) store.zoomToFit();
      else if (s.source.kind === 'file') store.zoomToObjects(ids);
      kept = { ...s, source: null, result: null, resultKey: null, lastKey: null, seconds: null };
      close();
      if (note) showNote('Inserted the pattern', note);
    } catch (failure) {
      setError(failureText(failure));
      setInserting(false);
    }
  };

  const hint = useHintKey<string>();
  const hintLine = (group: HintGroup) => (
    <p className="pm-trace-hint">
      {imagePathHint(groupHint(group, s.opts.pattern, hint.current), { o: s.opts, tone: s.source?.kind === 'selection'
        ? s.source.tone : 'solid', capturedStamps: captured.svgs.length })}
    </p>
  );

  const control = (c: Control, i: number) => {
    switch (c.type) {
      case 'number':
        return <NumberField key={c.key} label={c.label} hint={c.key} value={s.opts[c.key]}
          range={rangeOf(c.key, s.opts.pattern)} onChange={(v) => setOpt(c.key, v)} />;
      case 'check':
        return (
          <label key={c.key} className="pm-check-field" data-hint={c.key}>
            <input type="checkbox" checked={s.opts[c.key]} onChange={(e) => setOpt(c.key, e.target.checked)} />
            <span>{c.label}</span>
          </label>
        );
      case 'select': {
        const choices = c.key === 'stamp'
          ? STAMPS.map((x) => (x.id === 'custom' && captured.svgs.length > 0
            ? { ...x, label: `Selected objects (${captured.svgs.length})` } : x))
          : c.key === 'layout' ? LAYOUTS : VEXEL_FILLS;
        return (
          <label key={c.key} className="pm-trace-field" data-hint={c.key}>
            <span>{c.label}</span>
            <select aria-label={c.label} value={s.opts[c.key]}
              onChange={(e) => setS((prev) => ({ ...prev, opts: { ...prev.opts, [c.key]: e.target.value } }))}>
              {choices.map((x) => <option key={x.id} value={x.id}>{x.label}</option>)}
            </select>
          </label>
        );
      }
      case 'stampText':
        return (
          <label key="text" className="pm-trace-field" data-hint="text">
            <span>Text</span>
            <input type="text" aria-label="Text" spellCheck={false} value={s.stampText}
              onChange={(e) => patch({ stampText: e.target.value })} />
          </label>
        );
      case 'family':
        return (
          <label key="family" className="pm-trace-field" data-hint="family">
            <span>Font</span>
            <select aria-label="Font" value={family} onChange={(e) => patch({ family: e.target.value })}>
              {families.map((f) => <option key={f} value={f}>{f}</option>)}
            </select>
          </label>
        );
      case 'seed':
        return (
          <div key={`seed${i}`} className="pm-trace-field" data-hint="rngSeed">
            <span>Arrangement</span>
            <input type="number" aria-label="Arrangement" min={0} step={1} value={s.opts.rngSeed}
              onChange={(e) => setOpt('rngSeed', seedFromText(e.target.value))} />
            <button type="button" className="pm-button"
              onClick={() => setOpt('rngSeed', Math.floor(Math.random() * 1_000_000))}>Try another arrangement</button>
          </div>
        );
    }
  };

  const selection = s.source?.kind === 'selection' ? s.source : null;
  const sourceLabel = s.source === null ? '' : s.source.kind === 'file' ? baseName(s.source.path) : `Selected: ${s.source.label}`;
  const outOfDate = s.result !== null && s.resultKey !== key;
  const status = s.result ? statusLine({
    counts: `${countText(s.result.strokes, 'stroke', true)}, ${countText(s.result.nodes, 'node', true)}`,
    seconds: s.seconds, busySeconds: generating ? busy : null, outOfDate,
    manualHint: s.auto ? null : 'click Generate to update',
  }) : '';
  const originalUrl = s.source === null ? null : s.source.url;
  const generateLabel = generating ? `Generating\u2026 ${busy}s` : s.result ? 'Regenerate' : 'Generate';

  return (
    <TraceDialogFrame title="Image Path"
      description={'Draw a photo, or the objects selected on the canvas, as a path a pen can follow: shapes, letters, hatching, sketch strokes, flow lines, dots and the lines through them, or flat poster layers, heavier where the image is dark. The preview updates as you change settings; nothing is inserted until you click Insert.'}
      hintHandlers={hint.handlers} views={PATTERN_VIEWS} view={view} onView={setView} status={status}
      inserting={inserting} canInsert={!!s.result && !generating} onInsert={() => void insert()} onClose={close}
      controls={<>
        <section className="pm-trace-group">
          <div className="pm-trace-source">
            <button type="button" className="pm-button" onClick={() => void choose()}>Choose image…</button>
            <button type="button" className="pm-button" disabled={rendering || captured.ids.length === 0}
              title={captured.ids.length > 0 ? 'Draw the objects that were selected when this opened'
                : 'Select objects on the canvas before opening this dialog'}
              onClick={() => void renderSource(selection?.tone ?? (captured.ids.some((id) => editor.isImage(id)) ? 'drawn' : 'solid'))}>
              Use selected objects ({captured.ids.length})
            </button>
          </div>
          <span className="pm-trace-file" data-testid="path-source">{sourceLabel}</span>
          {selection && (
            <>
              <label className="pm-trace-field" data-hint="tone">
                <span>Read</span>
                <select aria-label="Read" value={selection.tone} disabled={rendering}
                  onChange={(e) => void renderSource(e.target.value as Tone)}>
                  {TONES.map((t) => <option key={t.id} value={t.id}>{t.label}</option>)}
                </select>
              </label>
              {hintLine('source')}
            </>
          )}
        </section>
        <section className="pm-trace-group">
          <label className="pm-trace-field" data-hint="pattern">
            <span>Pattern</span>
            <select aria-label="Pattern" value={s.opts.pattern} onChange={(e) => setOpt('pattern', e.target.value as Pattern)}>
              {PATTERN_GROUPS.map((g) => (
                <optgroup key={g.label} label={g.label}>
                  {g.patterns.map((p) => <option key={p.id} value={p.id}>{p.label}</option>)}
                </optgroup>
              ))}
            </select>
          </label>
          {hintLine('pattern')}
        </section>
        <section className="pm-trace-group">
          <h3 className="pm-trace-heading">{patternLabel(s.opts.pattern)}</h3>
          {patternControls(s.opts).map(control)}
          {hintLine('controls')}
        </section>
        <section className="pm-trace-group">
          <h3 className="pm-trace-heading">Tone</h3>
          {TONE_CONTROLS.map(control)}
          {hintLine('tone')}
        </section>
        <section className="pm-trace-group">
          <h3 className="pm-trace-heading">On insert</h3>
          <label className="pm-check-field" data-hint="fitArtboard">
            <input type="checkbox" checked={s.fitArtboard} onChange={(e) => patch({ fitArtboard: e.target.checked })} />
            <span>Fit artboard to artwork</span>
          </label>
          {selection && (
            <label className="pm-check-field" data-hint="removeSource">
              <input type="checkbox" checked={s.removeSource} onChange={(e) => patch({ removeSource: e.target.checked })} />
              <span>Remove the selected objects</span>
            </label>
          )}
          {hintLine('insert')}
        </section>
        <details className="pm-trace-group">
          <summary className="pm-trace-heading">Advanced</summary>
          {advancedControls(s.opts).map(control)}
          {hintLine('advanced')}
        </details>
        <div className="pm-trace-run">
          <label className="pm-check-field">
            <input type="checkbox" checked={s.auto} onChange={(e) => patch({ auto: e.target.checked })} />
            <span>Preview automatically</span>
          </label>
          {!s.auto && (
            <button type="button" className="pm-button" disabled={generating || s.source === null} onClick={generate}>
              {generateLabel}
            </button>
          )}
        </div>
        {error && <p className="pm-trace-error" role="alert">{error}</p>}
      </>}
      side={<>
        <PatternPreview view={view} svg={s.result?.svg ?? null} originalUrl={originalUrl}
          empty={s.source !== null
            ? (generating ? `Generating\u2026 ${busy}s` : error ? 'Nothing to show' : 'Waiting for the first result\u2026')
            : rendering ? 'Rendering the selection\u2026'
              : 'Choose an image, or select objects on the canvas before opening this, to begin'}
          dim={generating} />
        {s.result && s.result.nodes >= HEAVY_STROKE_NODES && (
          <p className="pm-trace-error">
            That is a lot of geometry to insert. Expect the canvas to feel heavy, and a plot to take a long time.
            Wider spacing, a larger smallest cell, fewer steps or a lower Frequency will usually give a very similar
            picture with a fraction of the nodes.
          </p>
        )}
      </>} />
  );
}

function PatternPreview({ view, svg, originalUrl, empty, dim }: {
  view: 'result' | 'original'; svg: string | null; originalUrl: string | null; empty: string; dim: boolean;
}) {
  const url = useSvgUrl(svg);
  const img = view === 'original'
    ? originalUrl && <img className="pm-trace-layer" src={originalUrl} alt="The original image" />
    : url && <img className="pm-trace-layer" src={url} alt="The generated pattern" />;
  return (
    <div className={clsx('pm-trace-preview', dim && view === 'result' && 'pm-trace-dim')}>
      {img || <span className="pm-trace-empty">{empty}</span>}
    </div>
  );
}
