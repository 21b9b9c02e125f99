// The Cut preview: the job as it lands on the machine's bed, its counts, the
// cut mode and which tools to load in which order.
import { Fragment, useEffect, useMemo, useRef, useState } from 'react';
import { sharedPlotPreview } from './sharedPreview';
import { failureText } from '../../bridge/invoke';
import { fullText, type JobTool, shortName } from '../../canvas/toolNames';
import type { Editor } from '../../engine/editor';
import { LatestRequest } from '../../store/latestRequest';
import type { Json } from './options';
import { NO_TOOLPATH as NO_ANSWER, type PackedToolpath } from '../../bridge/packedToolpath';
import { AREA_H, AREA_W, type DecodedToolpath, decodeToolpath, layoutToolpath, toolSequence } from './cutPreviewLayout';
import { CutPreviewLines } from './CutPreviewLines';

export const CUT_MODES = [
  { value: 'artboard', label: 'Artboard (object position)', hint: 'Cuts each object at its position on the artboard.' },
  { value: 'knifepoint', label: 'Blade point (start at the blade)', hint: "Ignores object position; the cut starts at the blade's current point." },
  { value: 'center', label: 'Center (on the blade point)', hint: "Centers the whole job on the blade's current point." },
];

const NO_TOOLPATH = decodeToolpath(NO_ANSWER);

interface Props {
  docJson: () => string | Blob;
  revision: number;
  editor: Editor;
  /** The preview variant of the job options. */
  options: Json;
  only: number[] | null;
  prompting: boolean;
  cutMode: string;
  setCutMode: (mode: string) => void;
  showCutMode?: boolean;
  onTools?: (tools: JobTool[]) => void;
}

function Chip({ tool }: { tool: JobTool }) {
  return (
    <span className="pm-tool-chip" title={fullText(tool)}>
      {tool.color && <span className="pm-tool-swatch" style={{ background: tool.color }} aria-hidden />}
      {shortName(tool)}
    </span>
  );
}

export function CutPreview({ docJson, revision, editor, options, only, prompting, cutMode, setCutMode,
  showCutMode = true, onTools }: Props) {
  // Only the decoded job is kept: a long answer's many small objects then
  // die young instead of being copied by every collection while shown.
  const [decoded, setDecoded] = useState<DecodedToolpath | null>(null);
  const [error, setError] = useState<string | null>(null);
  const onToolsRef = useRef(onTools);
  onToolsRef.current = onTools;
  const latest = useRef<LatestRequest<unknown> | null>(null);
  latest.current ??= new LatestRequest((r) => {
    if (r.ok) {
      const tp = r.value as PackedToolpath;
      setDecoded(decodeToolpath(tp));
      onToolsRef.current?.(tp.tools);
    } else setError(failureText(r.error));
  });
  const key = JSON.stringify(options);
  const onlyKey = only?.join(',') ?? '';
  useEffect(() => {
    setError(null);
    const json = docJson();
    const opts = JSON.parse(key) as Json;
    latest.current!.request(() => sharedPlotPreview({ docJson: json, options: opts, only }));
    // `only` is followed through its joined text.
  }, [key, onlyKey, revision, editor]);
  useEffect(() => () => latest.current?.cancel(), []);

  // Keyed on the options' text: the dialog builds a fresh options object on
  // every render, and each new layout repaints the lines.
  const layout = useMemo(() => layoutToolpath(decoded ?? NO_TOOLPATH, { ...(JSON.parse(key) as Json), cut_mode: cutMode }),
    [decoded, key, cutMode]);
  const seq = useMemo(() => toolSequence(decoded ?? NO_TOOLPATH), [decoded]);
  const [cx, cy] = layout.origin;
  const mode = CUT_MODES.find((m) => m.value === cutMode) ?? CUT_MODES[0];
  return (
    <section className="pm-plot-section pm-cut-preview" aria-label="Cut preview">
      <h3 className="pm-plot-heading">Cut preview</h3>
      <div className="pm-cut-preview-box">
        {error !== null ? <p className="pm-error-line" data-testid="cut-preview-error">{error}</p> : (
          // Three layers of one frame of the drawing's proportions, which
          // clips them: the outline, the lines' canvas, then the parks and
          // the blade. The canvas is sized to the frame itself, not put in
          // the drawing as a foreign object, which not every webview scales.
          <div className="pm-cut-preview-frame" role="img" aria-label="Cut preview drawing">
            <svg className="pm-cut-preview-layer" viewBox={`0 0 ${AREA_W} ${AREA_H}`} aria-hidden>
              {layout.outline && (
                <polygon points={layout.outline.map((p) => p.join(',')).join(' ')} fill="#6b728014" stroke="#6b7280"
                  strokeWidth={1} strokeDasharray="4 3" />
              )}
            </svg>
            <CutPreviewLines layout={layout} />
            <svg className="pm-cut-preview-layer" viewBox={`0 0 ${AREA_W} ${AREA_H}`} aria-hidden>
              {layout.parks.map((p, i) => (
                <circle key={i} cx={p.at[0]} cy={p.at[1]} r={5} fill="none" stroke="#f59e0b" strokeWidth={1.5} />
              ))}
              {layout.labels.map((b, i) => (
                <g key={i} data-kind="park-label">
                  {b.lines.map((l, j) => (
                    <Fragment key={j}>
                      {l.color && <rect x={l.swatchX} y={l.baseline - 8} width={8} height={8} rx={1.5} fill={l.color} />}
                      <text x={l.textX} y={l.baseline} fontSize={11} fill="#f59e0b" textAnchor={b.left ? 'end' : 'start'}>{l.text}</text>
                    </Fragment>
                  ))}
                </g>
              ))}
              <g data-kind="origin" stroke="#2f7bff" strokeWidth={1.5}>
                <line x1={cx - 8} y1={cy} x2={cx + 8} y2={cy} />
                <line x1={cx} y1={cy - 8} x2={cx} y2={cy + 8} />
              </g>
              <text x={cx + 10} y={cy - 6} fontSize={11} fill="#8ab4ff">Blade</text>
            </svg>
          </div>
        )}
      </div>
      <p className="pm-plot-note" data-testid="cut-preview-counts">{layout.drawCount} draws · {layout.travelCount} travels</p>
      {showCutMode && (
        <label className="pm-plot-field">
          <span>Cut mode</span>
          <select aria-label="Cut mode" value={mode.value} onChange={(e) => setCutMode(e.target.value)}>
            {CUT_MODES.map((m) => <option key={m.value} value={m.value}>{m.label}</option>)}
          </select>
          <span className="pm-plot-note">{mode.hint}</span>
        </label>
      )}
      {prompting && seq.steps.length > 0 && (
        <div className="pm-tool-sequence" data-testid="tool-sequence">
          <p className="pm-plot-note">
            Load {seq.first.map((t, i) => (
              <Fragment key={i}>{i > 0 && (i === seq.first.length - 1 ? ' and ' : ', ')}<Chip tool={t} /></Fragment>
            ))} before pressing Cut.
          </p>
          {seq.steps.length > 1 && (
            <p className="pm-plot-note">
              Then, in order:{' '}
              {seq.steps.map((st, i) => (
                <Fragment key={i}>
                  {i > 0 && '→ '}
                  {st.n}.{' '}
                  {st.tool.color && <span className="pm-tool-swatch" style={{ background: st.tool.color }} aria-hidden />}
                  {st.text}{i === seq.steps.length - 1 ? '.' : ' '}
                </Fragment>
              ))}
              {' '}{seq.pauses}
            </p>
          )}
        </div>
      )}
    </section>
  );
}

