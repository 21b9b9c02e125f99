// Controls both print dialogs show alike: the render's progress or failure,
// the printer menu, the copies field, the failure line and the buttons.
import type { ReactNode } from 'react';
import type { PrinterInfo } from '../../bridge/commands';
import { AssistantLink } from '../../help/AssistantLink';
import type { RenderState } from './usePrintSetup';

export function RenderProgress({ shot }: { shot: RenderState }) {
  if (shot === null) return <p className="pm-dialog-text">Preparing preview…</p>;
  return 'error' in shot ? <p className="pm-error-line" role="alert">{shot.error}</p> : null;
}

export function PrinterMenu({ printers, printer, label, choose }: {
  printers: PrinterInfo[]; printer: string; label: (p: PrinterInfo) => string; choose: (name: string) => void;
}) {
  const none = printers.length === 0;
  return (
    <label className="pm-print-field">
      <span>Printer</span>
      <select value={none ? '' : printer} disabled={none} onChange={(e) => choose(e.target.value)}>
        {none ? <option value="">No printers found</option>
          : printers.map((p) => <option key={p.name} value={p.name}>{label(p)}</option>)}
      </select>
    </label>
  );
}

export function CopiesField({ value, set }: { value: string; set: (text: string) => void }) {
  return (
    <label className="pm-print-field">
      <span>Copies</span>
      <input type="text" inputMode="numeric" value={value} onChange={(e) => set(e.target.value)} />
    </label>
  );
}

export function PrintFailure({ error }: { error: string | null }) {
  if (error === null) return null;
  return <p className="pm-error-line" role="alert">{error} <AssistantLink error={error} area="print" /></p>;
}

export function PrintButtons({ printing, ready, print, cancel }: {
  printing: boolean; ready: boolean; print: () => void; cancel: () => void;
}): ReactNode {
  return (
    <div className="pm-dialog-buttons">
      <button type="button" className="pm-button" disabled={printing} onClick={cancel}>Cancel</button>
      <button type="button" className="pm-button pm-primary" disabled={printing || !ready} onClick={print}>
        {printing ? 'Printing…' : 'Print'}
      </button>
    </div>
  );
}
