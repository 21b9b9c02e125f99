// The frame every floating tool panel shares: a dialog placed over the
// canvas, a header with its title and (unless it has none) a close button.
import clsx from 'clsx';
import type { CSSProperties, HTMLAttributes, KeyboardEventHandler, ReactNode } from 'react';

export interface FloatingPanelProps {
  /** The dialog's accessible name; also the header's title unless `title` is given. */
  label: string;
  title?: ReactNode;
  /** The × button's name ("Cancel", "Close", "Done"); no button without `onClose`. */
  closeLabel?: string;
  onClose?: () => void;
  className?: string;
  style?: CSSProperties;
  onKeyDown?: KeyboardEventHandler<HTMLDivElement>;
  /** Handlers on the header, for panels that are moved by it. */
  headerProps?: HTMLAttributes<HTMLDivElement>;
  children: ReactNode;
}

export const PANEL_PLACE: CSSProperties = { left: 140, top: 140 };

export function FloatingPanel(p: FloatingPanelProps) {
  return (
    <div className={clsx('pm-array-panel', p.className)} role="dialog" aria-label={p.label}
      style={p.style ?? PANEL_PLACE} onKeyDown={p.onKeyDown}>
      <div className="pm-array-header" {...p.headerProps}>
        <span>{p.title ?? p.label}</span>
        {p.onClose && (
          <button type="button" className="pm-icon-button" title={p.closeLabel} aria-label={p.closeLabel}
            onPointerDown={(e) => e.stopPropagation()} onClick={p.onClose}>×</button>
        )}
      </div>
      {p.children}
    </div>
  );
}
