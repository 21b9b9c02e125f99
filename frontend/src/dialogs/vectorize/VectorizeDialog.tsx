import clsx from 'clsx';
import { type ReactNode, useEffect, useMemo, useRef, useState } from 'react';
import { imageHasTransparentBackground, vectorizeImage } from '../../bridge/commands';
import { failureText } from '../../bridge/invoke';
import { useShowFileNote } from '../../shell/FileErrorDialog';
import { openDialog } from '../../bridge/plugins';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { fields } from '../../store/slices';
import { baseName } from '../../store/units';
import { countText, statusLine } from './fields';
import { useAutoStart, useHintKey, useNewestRequest, useSeconds, useSvgUrl } from './hooks';
import { insertTrace } from './insertTrace';
import { readSourceImage, type SourceImage, TRACE_IMAGE_FILTER } from './imageSource';
import { NumberField } from './NumberField';
import {
  COLOR_COUNTS, CURVE_MODES, type CurveMode, DEFAULT_TRACE_OPTIONS, groupHintKey, HEAVY_NODES, HINT_GROUPS,
  type HintKey, hintText, isOutline, LAYERINGS, type Layering, outlineSvg, presetIndexFor, QUALITY_PRESETS,
  RESAMPLE_CHOICES, resampleLabel, TRACE_FIELDS, type TraceNumberKey, type TraceOptions, traceRequest, UI_MODES,
  type UiMode, colorModeFor,
} from './vectorizePlan';
import { TraceDialogFrame } from './TraceDialogFrame';

interface TraceResult {
  svg: string;
  paths: number;
  nodes: number;
  palette: string[];
}

/** What the dialog keeps between openings in one session; nothing is saved. */
interface Session {
  path: string | null;
  ui: UiMode;
  opts: TraceOptions;
  transparent: boolean | null;
  source: SourceImage | null;
  result: TraceResult | null;
  resultKey: string | null;
  lastKey: string | null;
  seconds: number | null;
  embed: boolean;
  fitArtboard: boolean;
  openLayering: boolean;
  auto: boolean;
}

const FRESH: Session = {
  path: null, ui: 'color', opts: DEFAULT_TRACE_OPTIONS, transparent: null, source: null, result: null,
  resultKey: null, lastKey: null, seconds: null, embed: false, fitArtboard: false, openLayering: false, auto: true,
};
let kept: Session = FRESH;

const STOP_NOTE_AFTER_S = 3;

const TRACE_VIEWS: { id: 'traced' | 'original'; label: string }[] = [{ id: 'traced', label: 'Traced' }, { id: 'original', label: 'Original' }];
/** The Vectorize image dialog, mounted while `vectorizeOpen` is set. */
export function VectorizeDialog() {
  const { vectorizeOpen } = useEditorStore(fields('vectorizeOpen'));
  return vectorizeOpen ? <VectorizeBody /> : null;
}

function VectorizeBody() {
  const store = useStore();
  const [s, setS] = useState<Session>(kept);
  const patch = (p: Partial<Session>) => setS((prev) => ({ ...prev, ...p }));
  const setOpt = <K extends keyof TraceOptions>(k: K, v: TraceOptions[K]) =>
    setS((prev) => ({ ...prev, opts: { ...prev.opts, [k]: v } }));
  const [inserting, setInserting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [view, setView] = useState<'traced' | 'original'>('traced');
  const chosen = useRef(0);
  useEffect(() => { kept = s; }, [s]);

  const requests = useNewestRequest<TraceResult>((r) => {
    if (r.ok) {
      patch({ result: r.value, resultKey: r.key, lastKey: r.key, seconds: r.seconds });
      setView('traced');
    } else {
      patch({ lastKey: r.key, result: null, resultKey: null, seconds: null });
      setError(failureText(r.error));
    }
  });
  const tracing = requests.running;

  const request = useMemo(() => (s.path === null ? null : traceRequest(s.path, s.opts, s.ui, s.transparent)),
    [s.path, s.opts, s.ui, s.transparent]);
  const key = request?.key ?? null;
  const outline = isOutline(s.ui);

  const trace = () => {
    if (s.path === null || request === null) return;
    const path = s.path;
    setError(null);
    requests.start(request.key, () => vectorizeImage(path, request.opts));
  };
  useAutoStart(s.auto && key !== null && !tracing && !inserting && !(outline && s.transparent === null)
    && key !== s.lastKey && requests.due(key), key, trace);

  const busy = useSeconds(tracing);

  const choose = async () => {
    const path = await openDialog({ multiple: false, filters: [TRACE_IMAGE_FILTER] });
    if (!path) return;
    const mine = ++chosen.current;
    requests.disown();
    setError(null);
    setView('traced');
    patch({ path, result: null, resultKey: null, lastKey: null, seconds: null, source: null, transparent: null });
    void imageHasTransparentBackground(path).then((t) => t === true, () => false).then((transparent) => {
      if (chosen.current === mine) patch({ transparent });
    });
    try {
      const source = await readSourceImage(path);
      if (chosen.current === mine) patch({ source });
    } catch (failure) {
      if (chosen.current === mine) setError(failureText(failure));
    }
  };

  const stopWaiting = () => {
    requests.disown();
    patch({ lastKey: key });
  };

  const close = () => store.setDialogOpen('vectorizeOpen', false);
  const showNote = useShowFileNote();

  const insert = async () => {
    if (!s.result || s.path === null) return;
    setInserting(true);
    setError(null);
    try {
      const { ids, note } = await insertTrace(store, { path: s.path, svg: s.result.svg, outline, embed: s.embed, source: s.source });
      store.bump();
      store.setSelection(ids);
      if (s.fitArtboard && store.fitArtboardToArtwork()) store.zoomToFit();
      else store.zoomToObjects(ids);
      const layering = s.openLayering && s.ui === 'color' && ids.length > 0;
      kept = { ...s, path: null, result: null, resultKey: null, lastKey: null, seconds: null, source: null, transparent: null };
      close();
      if (note) showNote('Inserted the trace', note);
      // Cut Layering mounts on this flag once its dialog is built.
      if (layering) store.setDialogOpen('colorLayersOpen', true);
    } catch (failure) {
      setError(failureText(failure));
      setInserting(false);
    }
  };

  const hint = useHintKey<HintKey>();
  const hintCtx = { ui: s.ui, opts: s.opts, transparent: s.transparent,
    imageLong: s.source ? Math.max(s.source.width, s.source.height) : null };
  const hintLine = (group: HintKey[]) => (
    <p className="pm-trace-hint">{hintText(groupHintKey(group, hint.current), hintCtx)}</p>
  );

  const outOfDate = s.result !== null && s.resultKey !== key;
  const status = s.result ? statusLine({
    counts: `${countText(s.result.paths, 'path')}, ${countText(s.result.nodes, 'node')}`,
    seconds: s.seconds, busySeconds: tracing ? busy : null, outOfDate,
    manualHint: s.auto ? null : 'click Trace to update',
  }) : tracing ? `Tracing\u2026 ${busy}s` : '';

  const num = (k: TraceNumberKey) => (
    <NumberField key={k} label={TRACE_FIELDS[k].label} hint={k} value={s.opts[k]} range={TRACE_FIELDS[k]}
      onChange={(v) => setOpt(k, v)} />
  );
  const check = (hintKey: string, label: string, checked: boolean, onChange: (v: boolean) => void,
    extra: { disabled?: boolean; title?: string } = {}) => (
    <label className="pm-check-field" data-hint={hintKey} title={extra.title}>
      <input type="checkbox" checked={checked} disabled={extra.disabled} onChange={(e) => onChange(e.target.checked)} />
      <span>{label}</span>
    </label>
  );
  const select = <T extends string | number>(hintKey: string, label: string, value: T,
    choices: { id: T; label: string }[], onChange: (v: T) => void) => (
    <label className="pm-trace-field" data-hint={hintKey}>
      <span>{label}</span>
      <select aria-label={label} value={String(value)}
        onChange={(e) => onChange(choices.find((c) => String(c.id) === e.target.value)!.id)}>
        {choices.map((c) => <option key={String(c.id)} value={String(c.id)}>{c.label}</option>)}
      </select>
    </label>
  );

  const presetIndex = presetIndexFor(s.opts.maxSize);
  const showWhite = (outline && colorModeFor(s.ui, s.transparent) === 'white') || (s.ui === 'color' && s.opts.removeBackground);
  const traceLabel = tracing ? `Tracing\u2026 ${busy}s` : s.result ? 'Re-trace' : 'Trace';

  return (
    <TraceDialogFrame title="Vectorize image"
      description={'Trace a raster image into editable vector paths. The preview updates as you change settings; nothing is inserted until you click Insert.'}
      hintHandlers={hint.handlers} views={TRACE_VIEWS} view={view} onView={setView} status={status}
      inserting={inserting} canInsert={!!s.result && !tracing} onInsert={() => void insert()} onClose={close}
      controls={<>
        <div className="pm-trace-source">
          <button type="button" className="pm-button" onClick={() => void choose()}>Choose image…</button>
          <span className="pm-trace-file">{s.path === null ? '' : baseName(s.path)}</span>
        </div>
        <section className="pm-trace-group">
          {select('uiMode', 'Trace as', s.ui, UI_MODES, (ui) => patch({ ui }))}
          {(s.ui === 'lines' || s.ui === 'binary') && num('threshold')}
          {s.ui === 'lines' && num('joinGaps')}
          {s.ui === 'color' && select('colors', 'Colors', s.opts.colors,
            COLOR_COUNTS.map((n) => ({ id: n, label: n === 0 ? 'Auto' : String(n) })), (v) => setOpt('colors', v))}
          {s.ui === 'color' && select<Layering>('layering', 'Pieces', s.opts.layering, LAYERINGS,
            (v) => setOpt('layering', v))}
          {s.ui === 'color' && check('removeBackground', 'Remove background', s.opts.removeBackground,
            (v) => setOpt('removeBackground', v))}
          {(s.ui === 'color' || s.ui === 'binary') && check('denoise', 'Clean up noise', s.opts.denoise,
            (v) => setOpt('denoise', v))}
          {outline && num('offset')}
          {hintLine(HINT_GROUPS.trace)}
        </section>
        <section className="pm-trace-group">
          <h3 className="pm-trace-heading">Detail</h3>
          <label className="pm-trace-field" data-hint="maxSize">
            <span>Trace quality</span>
            <input type="range" aria-label="Trace quality" min={0} max={QUALITY_PRESETS.length - 1} step={1}
              value={presetIndex} onChange={(e) => setOpt('maxSize', QUALITY_PRESETS[Number(e.target.value)].maxSize)} />
            <span className="pm-trace-preset">{QUALITY_PRESETS[presetIndex].label}</span>
          </label>
          {select('resample', 'Resample', s.opts.resample,
            RESAMPLE_CHOICES.map((r) => ({ id: r, label: resampleLabel(r) })), (v) => setOpt('resample', v))}
          {hintLine(HINT_GROUPS.detail)}
        </section>
        <section className="pm-trace-group">
          <h3 className="pm-trace-heading">On insert</h3>
          {check('embed', 'Embed original image', s.embed, (embed) => patch({ embed }))}
          {check('fitArtboard', 'Fit artboard to artwork', s.fitArtboard, (fitArtboard) => patch({ fitArtboard }))}
          {s.ui === 'color' && check('cutLayering', 'Open Cut Layering after insert', s.openLayering,
            (openLayering) => patch({ openLayering }), {
              title: 'Once the traced paths are placed, open Cut Layering on them: one welded piece per color, knocked out or stacked, matched to a vinyl chart if you like.',
            })}
          {hintLine(HINT_GROUPS.insert)}
        </section>
        <details className="pm-trace-group">
          <summary className="pm-trace-heading">Advanced</summary>
          {select<CurveMode>('mode', 'Curves', s.opts.mode, CURVE_MODES, (v) => setOpt('mode', v))}
          {num('filterSpeckle')}
          {num('cornerThreshold')}
          {num('accuracy')}
          {showWhite && num('whiteThreshold')}
          {num('simplify')}
          {check('smooth', 'Smooth curves', s.opts.smooth, (v) => setOpt('smooth', v), { disabled: s.opts.simplify === 0 })}
          {s.ui !== 'lines' && check('blackout', 'Blackout', s.opts.blackout, (v) => setOpt('blackout', v))}
          {hintLine(HINT_GROUPS.advanced)}
        </details>
        <div className="pm-trace-run">
          {check('auto', 'Preview automatically', s.auto, (auto) => patch({ auto }))}
          {!s.auto && (
            <button type="button" className="pm-button" disabled={tracing || s.path === null} onClick={trace}>
              {traceLabel}
            </button>
          )}
          {tracing && <button type="button" className="pm-button" onClick={stopWaiting}>Stop waiting</button>}
        </div>
        {tracing && busy >= STOP_NOTE_AFTER_S && (
          <p className="pm-dialog-note">
            Stop waiting gives you the dialog back straight away. The trace itself cannot be stopped once it has
            started. It finishes in the background and its result is discarded.
          </p>
        )}
        {error && <p className="pm-trace-error" role="alert">{error}</p>}
      </>}
      side={<>
        <TracePreview view={view} session={s} outline={outline} tracing={tracing} busy={busy} error={error} />
        {s.result && s.result.palette.length > 0 && (
          <div className="pm-trace-swatches">
            {s.result.palette.map((c, i) => (
              <span key={i} className="pm-trace-swatch" title={c} style={{ background: c }} />
            ))}
            <span>{countText(s.result.palette.length, 'color')}</span>
          </div>
        )}
        {s.result && s.result.nodes >= HEAVY_NODES && (
          <p className="pm-trace-error">
            That is a lot of geometry to insert. Expect the canvas to feel heavy, and a cut to take a long time.
            Dropping the trace quality a step, or raising Simplify under Advanced, will usually give a very
            similar shape with a fraction of the nodes.
          </p>
        )}
      </>} />
  );
}

function TracePreview({ view, session: s, outline, tracing, busy, error }: {
  view: 'traced' | 'original'; session: Session; outline: boolean; tracing: boolean; busy: number; error: string | null;
}) {
  const svg = s.result?.svg ?? null;
  const resultUrl = useSvgUrl(svg);
  const outlineUrl = useSvgUrl(s.embed && svg !== null ? outlineSvg(svg) : null);
  let content: ReactNode;
  if (view === 'original') {
    content = s.source ? <img className="pm-trace-layer" src={s.source.url} alt="The original image" /> : null;
  } else if (resultUrl) {
    content = s.embed ? (
      <>
        {s.source && (outline
          ? <img className="pm-trace-layer pm-trace-masked" src={s.source.url}
            alt="The original image, clipped to the traced outline"
            style={{ maskImage: `url("${resultUrl}")`, WebkitMaskImage: `url("${resultUrl}")` }} />
          : <img className="pm-trace-layer" src={s.source.url} alt="The original image" />)}
        {outlineUrl && <img className="pm-trace-layer" src={outlineUrl} alt="The traced result, as outlines over the image" />}
      </>
    ) : <img className="pm-trace-layer" src={resultUrl} alt="The traced result" />;
  }
  const empty = s.path === null ? 'Choose an image to begin'
    : tracing ? `Tracing\u2026 ${busy}s` : error ? 'Nothing to show' : 'Waiting for the first trace\u2026';
  return (
    <div className={clsx('pm-trace-preview', 'pm-trace-checker', tracing && 'pm-trace-dim')}>
      {content ?? <span className="pm-trace-empty">{empty}</span>}
    </div>
  );
}
