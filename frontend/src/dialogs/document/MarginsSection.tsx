import { useEffect, useState } from 'react';
import { installedPrinters } from '../../canvas/overlayData';
import { printableInsets } from '../../canvas/overlays';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { activeProjectOf } from '../../store/slices';

const NOTE = 'The printer is the one in the room, so it is shared by every document (and by the Print dialog). ' +
  'Whether its margins are drawn is remembered with this one.';

/** The line under the margins switch while they are shown; null when there is nothing to say. */
export function insetLine(margins: unknown, printer: string): string | null {
  const insets = printableInsets(margins);
  if (insets) {
    const [l, t, r, b] = insets.map((v) => v.toFixed(1));
    return `Printable inset: L ${l} · T ${t} · R ${r} · B ${b} mm`;
  }
  return printer ? 'Margins for this printer aren\u2019t available (driverless queue).' : null;
}

/**
 * Document settings' printer margins: the shared printer choice and this
 * document's switch for drawing its margins, both applied at once. The
 * margins themselves come from the canvas's request, kept in the store.
 */
export function MarginsSection() {
  const store = useStore();
  const { pncPrinter, printerMargins, shown } = useEditorStore((s) => ({ pncPrinter: s.pncPrinter,
    printerMargins: s.printerMargins, shown: activeProjectOf(s).settings.showMargins }));
  const [printers, setPrinters] = useState<string[]>([]);
  useEffect(() => {
    let wanted = true;
    void installedPrinters(store).then((names) => { if (wanted) setPrinters(names); });
    return () => { wanted = false; };
  }, [store]);
  const line = shown ? insetLine(printerMargins, pncPrinter) : null;
  return (
    <fieldset className="pm-doc-set">
      <legend>Printer margins</legend>
      <label>Printer{' '}
        <select aria-label="Printer" value={printers.length > 0 ? pncPrinter : ''} disabled={printers.length === 0}
          onChange={(e) => store.setPncPrinter(e.target.value)}>
          {printers.length === 0 ? <option value="">No printers found</option>
            : printers.map((name) => <option key={name} value={name}>{name}</option>)}
        </select>
      </label>
      <p className="pm-pref-note">{NOTE}</p>
      <label><input type="checkbox" checked={shown} onChange={(e) => store.setShowMargins(e.target.checked)} />
        {' '}Show printable margins on the artboard</label>
      {line && <p className="pm-pref-note">{line}</p>}
    </fieldset>
  );
}
