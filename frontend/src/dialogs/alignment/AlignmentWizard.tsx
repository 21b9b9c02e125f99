// The tool holder alignment wizard: three patterns, each cut with the blade
// and drawn with the pen on one sheet, sent through the Plotter dialog; the
// readings move the offset applied until the squares coincide.
import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useMemo, useState } from 'react';
import { alignmentPattern } from '../../bridge/commands';
import { failureText } from '../../bridge/invoke';
import { useStore } from '../../store/EditorProvider';
import { CutPreview } from '../plot/CutPreview';
import type { Json, ToolHolder } from '../plot/options';
import { offsetText } from '../plot/ToolHolders';
import {
  applyMeasurement, type Offset, openingState, PAIRS_PER_ROW, pairValue, readingValue, type Stage, STAGES,
  typedOffset, type WizardState, wizardOptions,
} from './alignment';
import './alignment.css';

interface Props {
  holder: ToolHolder;
  /** The Plotter dialog's job options. */
  baseOptions: Json;
  sendJob: (prepared: { docJson: string; options: Json }) => Promise<boolean>;
  sending: boolean;
  status: string | null;
  error: string | null;
  onSave: (offset: Offset) => void;
  onClose: () => void;
}

const STAGE_TEXT: Record<Stage, string> = {
  coarse: 'The blade cuts a cross and the pen draws a ruler along each axis, A and B, through the same point. Read where the cut\'s arm crosses each ruler, in the ruler\'s own numbers (−20 to 20).',
  fine: 'Two rows of pairs, A and B, numbered 1 to 15. In each pair the blade cuts one half and the pen draws the other, end to end. Find the pair in each row whose two halves make one straight line.',
  check: 'The blade cuts a square and the pen draws the same square. With the right offset they sit exactly on top of each other.',
};

function OffsetAxis({ label, value, commit }: { label: string; value: number; commit: (v: number) => void }) {
  const [text, setText] = useState<string | null>(null);
  const done = () => {
    if (text === null) return;
    const n = typedOffset(text);
    if (n !== null) commit(n);
    setText(null);
  };
  return (
    <label className="pm-align-axis">
      <span>{label}</span>
      <input type="text" inputMode="decimal" aria-label={label} value={text ?? String(value)}
        onChange={(e) => setText(e.target.value)} onBlur={done} onKeyDown={(e) => { if (e.key === 'Enter') done(); }} />
    </label>
  );
}

export function AlignmentWizard({ holder, baseOptions, sendJob, sending, status, error, onSave, onClose }: Props) {
  const store = useStore();
  const [w, setW] = useState<WizardState>(() => openingState(holder));
  const [pattern, setPattern] = useState<{ text: string; n: number } | null>(null);
  const [patternError, setPatternError] = useState<string | null>(null);
  const patch = (p: Partial<WizardState>) => setW((old) => ({ ...old, ...p }));

  const baseKey = JSON.stringify(baseOptions);
  const options = useMemo(() => wizardOptions(JSON.parse(baseKey) as Json, w.offset), [baseKey, w.offset]);
  const optionsKey = JSON.stringify(options);
  useEffect(() => {
    let live = true;
    setPattern(null);
    setPatternError(null);
    alignmentPattern(w.stage, JSON.parse(optionsKey) as Json).then(
      (text) => live && setPattern((old) => ({ text, n: (old?.n ?? 0) + 1 })),
      (e) => live && setPatternError(failureText(e)));
    return () => { live = false; };
  }, [w.stage, optionsKey]);

  const run = async () => {
    if (!pattern) return;
    patch({ ran: false });
    const ok = await sendJob({ docJson: pattern.text, options });
    if (ok) patch({ ran: true });
  };
  const apply = (r: Offset, stage: Stage) => setW((old) => ({ ...old, offset: applyMeasurement(old.offset, r), stage, ran: false }));
  const name = holder.name.trim();
  const runLabel = sending ? 'Running…' : w.ran ? 'Run again' : 'Run on the machine';
  // The pattern's own revision, so the preview asks again for each new pattern.
  const previewRevision = pattern?.n ?? 0;

  return (
    <Dialog.Root open onOpenChange={(o) => !o && !sending && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-align" onEscapeKeyDown={(e) => sending && e.preventDefault()}>
          <Dialog.Title className="pm-dialog-title">{name ? `Align ${name}` : 'Align tool holder'}</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">
            Measures where the holder&apos;s tip sits relative to the blade point, so a job that cuts with the blade and
            draws with the pen lines up.
          </Dialog.Description>
          <div className="pm-align-stages" role="group" aria-label="Stages">
            {STAGES.map((s, i) => (
              <button key={s.stage} type="button" className="pm-button" aria-pressed={w.stage === s.stage}
                disabled={sending} onClick={() => patch({ stage: s.stage, ran: false })}>
                {i + 1}. {s.label}
              </button>
            ))}
          </div>
          <div className="pm-align-columns">
            <div className="pm-align-column">
              <fieldset className="pm-align-offset">
                <legend>Offset applied</legend>
                <OffsetAxis label="X" value={w.offset[0]} commit={(x) => patch({ offset: [x, w.offset[1]], ran: false })} />
                <OffsetAxis label="Y" value={w.offset[1]} commit={(y) => patch({ offset: [w.offset[0], y], ran: false })} />
                <span>mm, along the machine&apos;s axes</span>
                <p className="pm-plot-note">
                  Every pattern runs with this applied, so what the sheet shows is the correction still to make. Type a
                  known offset here to skip ahead.
                </p>
              </fieldset>
              <p className="pm-plot-note">
                Load a sheet of cardstock at least 150 × 150 mm, set the origin on it, and load the <b>blade</b>. The
                job cuts first, then pauses for you to fit {name || 'the holder'} with a pen. Do not move the sheet
                between the two.
              </p>
              <p className="pm-plot-note" data-testid="align-stage-text">{STAGE_TEXT[w.stage]}</p>
              <button type="button" className="pm-button pm-primary" disabled={sending || !pattern}
                onClick={() => void run()}>{runLabel}</button>
              {patternError !== null && <p className="pm-error-line" role="alert">{patternError}</p>}
              {error !== null ? <p className="pm-error-line" data-testid="align-plot-error">{error}</p>
                : status !== null && <p className="pm-plot-status" data-testid="align-plot-status">{status}</p>}
              {w.ran && w.stage === 'coarse' && (
                <fieldset className="pm-align-readings">
                  <legend>Readings</legend>
                  {(['A', 'B'] as const).map((r, i) => (
                    <label key={r} className="pm-plot-field">
                      <span>Ruler {r}</span>
                      <input type="text" inputMode="decimal" value={w.readings[i]} onChange={(e) => {
                        const next: [string, string] = [...w.readings];
                        next[i] = e.target.value;
                        patch({ readings: next });
                      }} />
                    </label>
                  ))}
                  <p className="pm-plot-note">
                    Where the cut&apos;s arm crosses the ruler. If it misses the ruler altogether, the offset is more
                    than 20 mm: measure it with a rule and type it above instead.
                  </p>
                  <button type="button" className="pm-button" onClick={() => apply(
                    [readingValue(w.readings[0]), readingValue(w.readings[1])], 'fine')}>Apply and refine</button>
                </fieldset>
              )}
              {w.ran && w.stage === 'fine' && (
                <fieldset className="pm-align-readings">
                  <legend>Straight pairs</legend>
                  {(['A', 'B'] as const).map((r, i) => (
                    <label key={r} className="pm-plot-field">
                      <span>Row {r}</span>
                      <select value={w.pairs[i]} onChange={(e) => {
                        const next: [number, number] = [...w.pairs];
                        next[i] = Number(e.target.value);
                        patch({ pairs: next });
                      }}>
                        {Array.from({ length: PAIRS_PER_ROW }, (_, k) => k + 1).map((p) => <option key={p} value={p}>{p}</option>)}
                      </select>
                    </label>
                  ))}
                  <p className="pm-plot-note">
                    Pair 8 is no change; each pair either side is 0.2 mm. If a row has no straight pair, go back to the
                    coarse stage.
                  </p>
                  <button type="button" className="pm-button" onClick={() => apply(
                    [pairValue(w.pairs[0]), pairValue(w.pairs[1])], 'check')}>Apply and check</button>
                </fieldset>
              )}
              {w.ran && w.stage === 'check' && (
                <fieldset className="pm-align-readings">
                  <legend>Do the squares coincide?</legend>
                  <button type="button" className="pm-button pm-primary" onClick={() => onSave(w.offset)}>
                    Yes, save {offsetText(w.offset)}
                  </button>
                  <button type="button" className="pm-button" onClick={() => patch({ stage: 'fine', ran: false })}>
                    Not quite, refine again
                  </button>
                </fieldset>
              )}
            </div>
            <div className="pm-align-column">
              <h3 className="pm-plot-heading">Pattern preview</h3>
              {pattern ? (
                <CutPreview docJson={() => pattern.text} revision={previewRevision} editor={store.editor}
                  options={options} only={null} prompting cutMode="knifepoint" setCutMode={() => {}} showCutMode={false} />
              ) : patternError === null && <p className="pm-plot-note">Laying out the pattern…</p>}
            </div>
          </div>
          <div className="pm-dialog-buttons">
            <button type="button" className="pm-button" disabled={sending} onClick={() => onSave(w.offset)}>Save offset</button>
            <button type="button" className="pm-button" disabled={sending} onClick={onClose}>Close</button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
