import { useContext, useRef, useState } from 'react';
import { SelectionSubject } from './selectionSubject';

export interface NumberFieldProps {
  label: string;
  /** The text shown while the field is not being edited. */
  shown: string;
  /** Applies typed text on leaving the field (Enter leaves it too). */
  onApply: (text: string) => void;
  step?: number;
  min?: number;
  max?: number;
  title?: string;
  /** Apply on every change as well (fields whose edits are cheap and discrete). */
  live?: boolean;
}

/**
 * A number field that holds what the user types until applied, then shows
 * the engine's value again. In the Inspector the typed text belongs to the
 * selection it was typed for: once another is shown, the field shows its
 * value and the text is never applied to it.
 */
export function NumberField({ label, shown, onApply, step, min, max, title, live }: NumberFieldProps) {
  const subject = useContext(SelectionSubject);
  const [draft, setDraft] = useState<{ text: string; subject: number | null } | null>(null);
  const cancelled = useRef(false);
  const editing = draft !== null && draft.subject === subject;
  const apply = () => {
    setDraft(null);
    if (editing && !cancelled.current) onApply(draft.text);
    cancelled.current = false;
  };
  return (
    <label className="pm-field" title={title}>
      <span>{label}</span>
      <input type="number" inputMode="decimal" value={editing ? draft.text : shown} step={step} min={min} max={max}
        onFocus={() => setDraft({ text: shown, subject })}
        onChange={(e) => {
          setDraft({ text: e.target.value, subject });
          if (live) onApply(e.target.value);
        }}
        onBlur={apply}
        onKeyDown={(e) => {
          if (e.key === 'Enter') e.currentTarget.blur();
          else if (e.key === 'Escape') {
            cancelled.current = true;
            e.currentTarget.blur();
          }
        }} />
    </label>
  );
}
