// "Print & cut: print with marks": the whole artboard at 288 pixels per
// inch, printed 1:1 in portrait with the registration marks painted in
// natively, after checking the marks against what the printer can reach.
import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useMemo, useState } from 'react';
import { printerMargins, printImage } from '../../bridge/commands';
import { failureText } from '../../bridge/invoke';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { activeProjectOf } from '../../store/slices';
import { CopiesField, PrintButtons, PrinterMenu, PrintFailure, RenderProgress } from '../print/PrintParts';
import { docJson } from '../../store/latestRequest';
import { copiesFrom, type Margins, offeredPaper, readMargins } from '../print/printing';
import { useCapabilities, usePrinters, useRender } from '../print/usePrintSetup';
import { artboardLine, MARKS_WARNINGS, marksPrintArgs, readOverlay, sheetGeometry } from './marks';

export const MARKS_RENDER_SCALE = 3;

export function PrintWithMarksDialog({ onClose }: { onClose: () => void }) {
  const store = useStore();
  const s = useEditorStore((st) => ({ pncPaper: st.pncPaper, pncPrinter: st.pncPrinter,
    regMarkOverlay: st.regMarkOverlay, marks: activeProjectOf(st).settings.regMarks, docChange: st.docChange }));
  const shot = useRender(store, null, MARKS_RENDER_SCALE, '#ffffff');
  const rendered = shot && 'rendered' in shot ? shot.rendered : null;
  const printers = usePrinters(store, true);
  const printer = s.pncPrinter;
  const caps = useCapabilities(store, printer);
  const paper = offeredPaper(s.pncPaper, caps);
  const [margins, setMargins] = useState<Margins | null>(null);
  const [copies, setCopies] = useState('1');
  const [fit, setFit] = useState(false);
  const [printing, setPrinting] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    setMargins(null);
    if (!printer) return;
    printerMargins(printer, paper ?? '').then((m) => live && setMargins(readMargins(m)), () => undefined);
    return () => { live = false; };
  }, [printer, paper]);

  const overlay = readOverlay(s.regMarkOverlay);
  const g = sheetGeometry({ artboard: { width: store.editor.width, height: store.editor.height }, margins, overlay,
    extent: rendered?.content ?? null, fit });
  const noPrinters = printers.length === 0;
  const { marks } = s;

  const print = async () => {
    if (!rendered) return;
    setPrinting(true);
    setError(null);
    try {
      await printImage({ png: rendered.png, ...marksPrintArgs({ printer: printer || null, copies: copiesFrom(copies),
        fit, paper, docJson: docJson(store.editor), regMarks: marks }) });
      onClose();
    } catch (e) {
      setError(failureText(e));
      setPrinting(false);
    }
  };

  return (
    <Dialog.Root open onOpenChange={(o) => !o && !printing && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-print">
          <Dialog.Title className="pm-dialog-title">Print &amp; cut: print with marks</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">
            Prints the artboard and registration marks at exact 1:1 scale so the cutter can align to it.
          </Dialog.Description>
          <div className="pm-print-columns">
            <div className="pm-print-preview">
              <RenderProgress shot={shot} />
              {rendered && <MarkedSheet g={g} url={rendered.url} overlay={overlay} />}
            </div>
            <div className="pm-print-controls">
              <PrinterMenu printers={printers} printer={printer} label={(p) => p.name} choose={store.setPncPrinter} />
              {caps && caps.papers.length > 0 && (
                <label className="pm-print-field">
                  <span>Paper size</span>
                  <select value={paper ?? ''} onChange={(e) => store.setPncPaper(e.target.value)}>
                    {caps.papers.map((p) => <option key={p.id} value={p.id}>{p.name}</option>)}
                  </select>
                </label>
              )}
              <CopiesField value={copies} set={setCopies} />
              <label className="pm-print-check">
                <input type="checkbox" checked={fit} onChange={(e) => setFit(e.target.checked)} />
                Fit to page (breaks alignment; proofing only)
              </label>
              <p className="pm-print-note" data-testid="marks-artboard">{artboardLine(g)}</p>
              {g.warning && (
                <p className={g.warning === 'art-clipped' ? 'pm-print-note' : 'pm-error-line'} data-testid="marks-warning">
                  {MARKS_WARNINGS[g.warning]}
                </p>
              )}
              <PrintFailure error={error} />
            </div>
          </div>
          <PrintButtons printing={printing} ready={!!rendered && !noPrinters} print={() => void print()} cancel={onClose} />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

const MM = (px: number) => px * 25.4 / 96;

function MarkedSheet({ g, url, overlay }: { g: ReturnType<typeof sheetGeometry>; url: string;
  overlay: ReturnType<typeof readOverlay> }) {
  const clip = useMemo(() => `pm-marks-clip-${Math.random().toString(36).slice(2)}`, []);
  const { sheet, artboard, printable } = g;
  return (
    <svg className="pm-print-sheet" role="img" aria-label="Print preview with registration marks"
      viewBox={`0 0 ${sheet.width} ${sheet.height}`} preserveAspectRatio="xMidYMid meet">
      <defs><clipPath id={clip}><rect x={0} y={0} width={sheet.width} height={sheet.height} /></clipPath></defs>
      <rect x={0} y={0} width={sheet.width} height={sheet.height} fill="#ffffff" stroke="#94a3b8" strokeWidth={1}
        vectorEffect="non-scaling-stroke" />
      <g clipPath={`url(#${clip})`}>
        <image href={url} x={0} y={0} width={artboard.width} height={artboard.height} preserveAspectRatio="none" />
        {overlay?.marks.map((m, i) => (
          <polyline key={i} data-testid="mark" points={m.points.map((p) => `${MM(p[0])},${MM(p[1])}`).join(' ')}
            fill="none" stroke="#000000" strokeWidth={MM(overlay.thickness)} strokeLinecap="square"
            strokeLinejoin="miter" />
        ))}
      </g>
      {printable && (
        <rect data-testid="printable-box" x={printable.x} y={printable.y} width={printable.width}
          height={printable.height} fill="none" stroke={g.marksClipped ? '#dc2626' : '#3b82f6'} strokeWidth={1}
          strokeDasharray="4 3" vectorEffect="non-scaling-stroke" />
      )}
    </svg>
  );
}
