import clsx from 'clsx';

export interface SegmentOption<T extends string> { value: T; label: string; title?: string }

/** A row of buttons of which one is on; choosing calls `onChoose` with its value. */
export function Segmented<T extends string>({ label, options, value, onChoose, wrap }: {
  label: string; options: readonly SegmentOption<T>[]; value: T | null; onChoose: (v: T) => void; wrap?: boolean;
}) {
  return (
    <div className={clsx('pm-segmented', wrap && 'pm-wrap')} role="group" aria-label={label}>
      {options.map((o) => (
        <button key={o.value} type="button" title={o.title} aria-pressed={value === o.value}
          className={clsx(value === o.value && 'pm-segment-on')} onClick={() => onChoose(o.value)}>{o.label}</button>
      ))}
    </div>
  );
}
