import { useEffect, useState } from 'react';
import { clampField, type NumberRange, parseTyped } from './fields';

interface Props {
  label: string;
  hint: string;
  value: number;
  range: NumberRange;
  disabled?: boolean;
  onChange: (value: number) => void;
}

/**
 * A number box that keeps the text as typed while it has the focus (so "-" or
 * "0." can be typed on the way to a number) and hands on the clamped value at
 * every change; it shows the clamped value again once the focus leaves.
 */
export function NumberField({ label, hint, value, range, disabled, onChange }: Props) {
  const [text, setText] = useState<string | null>(null);
  useEffect(() => {
    if (text !== null && clampField(parseTyped(text), range) !== value) setText(null);
    // Only an outside change of the value resets the typed text.
  }, [value]); // eslint-disable-line react-hooks/exhaustive-deps
  return (
    <label className="pm-trace-field" data-hint={hint}>
      <span>{label}</span>
      <input type="number" aria-label={label} min={range.min} max={range.max} step={range.step ?? 1}
        disabled={disabled} value={text ?? String(value)}
        onChange={(e) => {
          setText(e.target.value);
          onChange(clampField(parseTyped(e.target.value), range));
        }}
        onBlur={() => setText(null)} />
    </label>
  );
}
