import * as Dialog from '@radix-ui/react-dialog';
import clsx from 'clsx';
import type { FocusEvent, MouseEvent, ReactNode } from 'react';
import './vectorize.css';

interface Props<V extends string> {
  title: string;
  description: string;
  /** The controls' column; the hint handlers watch what is hovered and focused in it. */
  controls: ReactNode;
  hintHandlers: {
    onMouseOver: (e: MouseEvent) => void; onMouseLeave: () => void;
    onFocus: (e: FocusEvent) => void; onBlur: () => void;
  };
  views: { id: V; label: string }[];
  view: V;
  onView: (view: V) => void;
  status: string;
  /** The preview and what goes under it. */
  side: ReactNode;
  inserting: boolean;
  canInsert: boolean;
  onInsert: () => void;
  onClose: () => void;
}

/** The tracing dialogs' shared frame: controls left; view buttons, status, preview and the two buttons right. */
export function TraceDialogFrame<V extends string>(p: Props<V>) {
  return (
    <Dialog.Root open onOpenChange={(open) => !open && !p.inserting && p.onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-trace-dialog">
          <Dialog.Title className="pm-dialog-title">{p.title}</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">{p.description}</Dialog.Description>
          <div className="pm-trace-columns">
            <fieldset className="pm-trace-controls" disabled={p.inserting} {...p.hintHandlers}>{p.controls}</fieldset>
            <div className="pm-trace-side">
              <div className="pm-trace-viewbar">
                {p.views.map((v) => (
                  <button key={v.id} type="button" className={clsx('pm-button', p.view === v.id && 'pm-on')}
                    aria-pressed={p.view === v.id} onClick={() => p.onView(v.id)}>{v.label}</button>
                ))}
                <span className="pm-trace-status" data-testid="trace-status">{p.status}</span>
              </div>
              {p.side}
              <div className="pm-dialog-buttons">
                <button type="button" className="pm-button" disabled={p.inserting} onClick={p.onClose}>Cancel</button>
                <button type="button" className="pm-button pm-button-primary" disabled={!p.canInsert || p.inserting}
                  onClick={p.onInsert}>Insert</button>
              </div>
            </div>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
