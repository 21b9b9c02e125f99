import * as Dialog from '@radix-ui/react-dialog';
import { useMemo, useState } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { fromPx } from '../../store/units';
import {
  type Choices, commonFields, commonValues, defaultValues, fieldLabel, fieldStep, type Fold, type Kind, notchLabel,
  packagingRecord, placement, type Seal, sizeText, template, TEMPLATES,
} from './boxTemplates';

interface PreviewPiece { name: string; cut: string; fold: string }
interface Preview { width: number; height: number; pieces: PreviewPiece[] }

const FOLDS: { fold: Fold; label: string; hint: string }[] = [
  { fold: 'score', label: 'Score', hint: 'The fold lines are drawn (scored) whole, for a pen, a scoring tool or a light pass.' },
  { fold: 'perforate', label: 'Perforate', hint: 'The fold lines are cut as dashes, leaving ties that fold cleanly.' },
  { fold: 'ignore', label: 'Skip', hint: 'The fold lines are kept for reference and left out of the cut.' },
];
const SEALS: { seal: Seal; label: string }[] = [
  { seal: 'pointed', label: 'Pointed' }, { seal: 'rounded', label: 'Rounded' }, { seal: 'straight', label: 'Straight' },
];

/** The Box templates dialog, mounted while `packagingOpen` is set. */
export function BoxTemplatesDialog() {
  const open = useEditorStore((s) => s.packagingOpen);
  if (!open) return null;
  return <BoxTemplatesBody />;
}

function BoxTemplatesBody() {
  const store = useStore();
  const unit = store.unit;
  const editor = store.editor;
  const [kind, setKind] = useState<Kind>('tuck_end');
  const [values, setValues] = useState<Record<string, string>>(() => ({ ...commonValues(unit), ...defaultValues('tuck_end', unit) }));
  const [choices, setChoices] = useState<Choices>({ notch: false, reverse: false, seal: 'pointed', fold: 'score' });
  const [enlarge, setEnlarge] = useState(true);
  const t = template(kind);
  const close = () => store.setDialogOpen('packagingOpen', false);

  const choose = (next: Kind) => {
    setKind(next);
    // The common values stay; the template's own are reloaded.
    setValues((v) => {
      const kept: Record<string, string> = {};
      for (const key of Object.keys(commonValues(unit))) kept[key] = v[key];
      return { ...kept, ...defaultValues(next, unit) };
    });
    if (next === 'playing_card') setChoices((c) => ({ ...c, notch: true }));
  };

  const record = packagingRecord(kind, values, choices, unit);
  const result = useMemo((): { preview: Preview } | { error: string } => {
    try {
      return { preview: editor.packagingPreview(record) as unknown as Preview };
    } catch (e) {
      return { error: e instanceof Error ? e.message : String(e) };
    }
    // The record is rebuilt from these on every change.
  }, [editor, kind, values, choices, unit]);
  const preview = 'preview' in result && result.preview.pieces?.length ? result.preview : null;
  const board = { width: editor.width, height: editor.height };
  const tooBig = preview ? preview.width > board.width || preview.height > board.height : false;

  const add = () => {
    if (!preview) return;
    const at = placement(preview, board, unit, enlarge);
    if (at.grow) editor.setSize(at.grow[0], at.grow[1]);
    const pieces = editor.addPackaging(record, at.x, at.y) as unknown as { name: string; cut: number; fold: number }[];
    const size = sizeText(kind, values, unit);
    const selected: number[] = [];
    for (const p of pieces) {
      editor.groupObjects([p.cut, p.fold]);
      const layer = editor.groupLayerOf(p.cut);
      if (layer !== undefined) editor.setLayerName(layer, `${p.name} ${size}`);
      selected.push(p.cut, p.fold);
    }
    store.setSelection(selected);
    store.bump();
    close();
  };

  const fmt = (px: number) => fromPx(px, unit).toFixed(2);
  const field = (f: { key: string; label: string }) => (
    <div key={f.key} className="pm-form-row">
      <label htmlFor={`pm-box-${f.key}`}>{fieldLabel(f as never, unit)}</label>
      <input id={`pm-box-${f.key}`} type="number" min={0} step={fieldStep(f.key as never, unit)} value={values[f.key] ?? ''}
        onChange={(e) => setValues((v) => ({ ...v, [f.key]: e.target.value }))}
        onKeyDown={(e) => { if (e.key === 'Enter') add(); }} />
    </div>
  );
  const notch = notchLabel(kind);
  const margin = preview ? 0.04 * Math.max(preview.width, preview.height) : 0;
  const perf = (n: string) => Math.max(0.1, Number(values[n]) || 0);
  const foldDash = choices.fold === 'perforate' ? `${perf('perfDash')} ${perf('perfGap')}` : choices.fold === 'ignore' ? '6 3' : undefined;
  return (
    <Dialog.Root open onOpenChange={(o) => !o && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-box-templates">
          <Dialog.Title className="pm-dialog-title">Box templates</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">
            The flat net of a box from its dimensions: a cut outline and the fold lines inside it, placed grouped on the artboard.
          </Dialog.Description>
          <div className="pm-form-grid">
            <label htmlFor="pm-box-kind">Template</label>
            <select id="pm-box-kind" value={kind} onChange={(e) => choose(e.target.value as Kind)}>
              {TEMPLATES.map((x) => <option key={x.kind} value={x.kind}>{x.label}</option>)}
            </select>
          </div>
          <p className="pm-dialog-note">{t.description}</p>
          <div className="pm-form-grid pm-box-fields">
            {[...t.fields, ...commonFields(kind), ...(choices.fold === 'perforate'
              ? [{ key: 'perfDash', label: 'Cut' }, { key: 'perfGap', label: 'Tie' }] : [])].map((f) => field(f))}
          </div>
          {kind === 'tuck_end' && (
            <label className="pm-check"><input type="checkbox" checked={choices.reverse}
              onChange={(e) => setChoices((c) => ({ ...c, reverse: e.target.checked }))} />Reverse tuck (the two flaps on opposite panels)</label>
          )}
          {notch && (
            <label className="pm-check"><input type="checkbox" checked={choices.notch}
              onChange={(e) => setChoices((c) => ({ ...c, notch: e.target.checked }))} />{notch}</label>
          )}
          {kind === 'envelope' && (
            <div className="pm-button-row" role="radiogroup" aria-label="Seal flap shape">
              <span>Seal flap shape</span>
              {SEALS.map((s) => (
                <button key={s.seal} type="button" role="radio" aria-checked={choices.seal === s.seal}
                  className={choices.seal === s.seal ? 'pm-button pm-on' : 'pm-button'}
                  onClick={() => setChoices((c) => ({ ...c, seal: s.seal }))}>{s.label}</button>
              ))}
            </div>
          )}
          <div className="pm-button-row" role="radiogroup" aria-label="Fold lines">
            <span>Fold lines</span>
            {FOLDS.map((x) => (
              <button key={x.fold} type="button" role="radio" aria-checked={choices.fold === x.fold} title={x.hint}
                className={choices.fold === x.fold ? 'pm-button pm-on' : 'pm-button'}
                onClick={() => setChoices((c) => ({ ...c, fold: x.fold }))}>{x.label}</button>
            ))}
          </div>
          <p className="pm-dialog-note">{FOLDS.find((x) => x.fold === choices.fold)!.hint}</p>
          <label className="pm-check"><input type="checkbox" checked={enlarge} onChange={(e) => setEnlarge(e.target.checked)} />
            Enlarge the artboard if the net does not fit</label>
          {preview ? (
            <svg className="pm-box-preview" role="img" aria-label="Net preview"
              viewBox={`${-margin} ${-margin} ${preview.width + 2 * margin} ${preview.height + 2 * margin}`}>
              {preview.pieces.map((p, i) => (
                <g key={i}>
                  <path d={p.cut} stroke="#111" strokeWidth={1.2} />
                  <path d={p.fold} stroke="#2563eb" strokeWidth={1} strokeDasharray={foldDash} />
                </g>
              ))}
            </svg>
          ) : <p className="pm-dialog-note">Nothing to show yet.</p>}
          {'error' in result && <p className="pm-error-line" role="alert">{result.error}</p>}
          {preview && (
            <p className="pm-dialog-text">
              Net: {fmt(preview.width)} × {fmt(preview.height)} {unit}
              {preview.pieces.length > 1 ? `, ${preview.pieces.length} pieces` : ''}. Artboard: {fmt(board.width)} × {fmt(board.height)} {unit}.
            </p>
          )}
          {tooBig && (enlarge
            ? <p className="pm-dialog-note">The net is larger than the artboard, which will be enlarged to hold it.</p>
            : <p className="pm-error-line" role="alert">The net is larger than the artboard and will run past its edge.</p>)}
          <div className="pm-dialog-buttons">
            <button type="button" className="pm-button" onClick={close}>Cancel</button>
            <button type="button" className="pm-button pm-button-primary" disabled={!preview} onClick={add}>Add template</button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
