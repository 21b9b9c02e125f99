import { useEffect, useRef, useState } from 'react';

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

/** A number field that holds what the user types until applied, then shows the engine's value again. */
export function NumberField({ label, shown, onApply, step, min, max, title, live }: NumberFieldProps) {
  const [text, setText] = useState(shown);
  const [editing, setEditing] = useState(false);
  const cancelled = useRef(false);
  useEffect(() => {
    if (!editing) setText(shown);
  }, [shown, editing]);
  const apply = () => {
    setEditing(false);
    if (!cancelled.current) onApply(text);
    cancelled.current = false;
    setText(shown);
  };
  return (
    <label className="pm-field" title={title}>
      <span>{label}</span>
      <input type="number" inputMode="decimal" value={editing ? text : shown} step={step} min={min} max={max}
        onFocus={() => { setEditing(true); setText(shown); }}
        onChange={(e) => {
          setText(e.target.value);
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
