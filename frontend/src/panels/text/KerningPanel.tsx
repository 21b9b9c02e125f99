// The floating Kerning panel: one number per character of the words, the
// extra space after it in thousandths of the font size.
import { X } from 'lucide-react';
import { Fragment, useEffect, useMemo, useRef, useState } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { TextChanges } from '../../text/apply';
import { adjustedCount, kerningRows, numberField, readTextMeta, withKerning } from '../../text/meta';
import { familyStyle } from './FontPicker';

export function KerningPanel() {
  const store = useStore();
  const { selectedId, kerningOpen } = useEditorStore((s) => (s.kerningOpen
    ? { selectedId: s.selectedId, kerningOpen: true, docChange: s.docChange } : { selectedId: null, kerningOpen: false }));
  const record = selectedId !== null ? store.editor.textMeta(selectedId) : undefined;
  const storeRef = useRef(store);
  storeRef.current = store;
  const [error, setError] = useState<string | null>(null);
  const changes = useMemo(() => new TextChanges(() => storeRef.current, setError), []);
  useEffect(() => () => changes.drop(), [changes]);
  const [pos, setPos] = useState({ x: Math.max(16, window.innerWidth - 640), y: 120 });
  if (!kerningOpen || selectedId === null || !record) return null;
  const meta = readTextMeta(record);
  const adjusted = adjustedCount(meta.kerning);
  const rows = kerningRows(meta.content);
  const set = (index: number, text: string) =>
    changes.apply(selectedId, { ...meta, kerning: withKerning(meta.kerning, index, numberField(text)) });

  const startDrag = (e: React.PointerEvent) => {
    if ((e.target as HTMLElement).closest('button')) return;
    const from = { x: e.clientX - pos.x, y: e.clientY - pos.y };
    const move = (ev: PointerEvent) => setPos({ x: ev.clientX - from.x, y: ev.clientY - from.y });
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };
  const title = adjusted ? `Kerning: ${adjusted} adjusted` : 'Kerning';
  return (
    <div className="pm-kerning" role="dialog" aria-label="Kerning" style={{ left: pos.x, top: pos.y }}>
      <div className="pm-chooser-header" onPointerDown={startDrag}>
        <span>{title}</span>
        <button type="button" className="pm-icon-button" aria-label="Close"
          onClick={() => store.setDialogOpen('kerningOpen', false)}><X aria-hidden /></button>
      </div>
      <p className="pm-dash-note">Extra space after each character, in thousandths of the font size. Negative pulls the
        next character closer. Tracking, in the Text panel, shifts every character at once.</p>
      <div className="pm-kerning-rows">
        {rows.map((cells, line) => (
          <Fragment key={line}>
            {rows.length > 1 && <span className="pm-kerning-line">{line + 1}</span>}
            <div className="pm-kerning-row">
              {cells.length === 0 ? <span className="pm-muted">(empty)</span> : cells.map((c) => (
                <label key={c.index} className="pm-kerning-cell">
                  <span style={familyStyle(meta.family)}>{c.char === ' ' ? '␣' : c.char}</span>
                  <input type="number" step={5} aria-label={`Kerning after ${c.char === ' ' ? 'space' : c.char} (${c.index + 1})`}
                    defaultValue={meta.kerning[c.index] ?? 0} key={`${c.index}:${meta.kerning[c.index] ?? 0}`}
                    onBlur={(e) => { if (Number(e.target.value) !== (meta.kerning[c.index] ?? 0)) set(c.index, e.target.value); }}
                    onKeyDown={(e) => { if (e.key === 'Enter') e.currentTarget.blur(); }} />
                </label>
              ))}
            </div>
          </Fragment>
        ))}
      </div>
      <div className="pm-button-row">
        <button type="button" disabled={adjusted === 0}
          onClick={() => changes.apply(selectedId, { ...meta, kerning: [] })}>Reset all</button>
      </div>
      {error && <p className="pm-error-line" role="alert">{error}</p>}
    </div>
  );
}
