// The Print dialog: the artboard (or the selection where it sits on it)
// rendered at 192 pixels per inch, laid out on the chosen printer's paper by
// the native side, previewed to scale and sent to `print_image`.
import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useMemo, useState } from 'react';
import { pageLayout, printerOptions, printImage } from '../../bridge/commands';
import { failureText } from '../../bridge/invoke';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { fields } from '../../store/slices';
import { CopiesField, PrintButtons, PrinterMenu, PrintFailure, RenderProgress } from './PrintParts';
import {
  artworkLine, defaultChoices, type DriverOption, lengthNumber, offeredPaper, overflowSentence, pageFacts,
  type PageLayout, printArgs, printerLabel, readDriverOptions, readLayout, sourceSentence, unitWord,
} from './printing';
import { useCapabilities, usePrinters, useRender } from './usePrintSetup';
import './print.css';

/** Mounted while the store's `printOpen` is set. */
export function PrintDialog() {
  const { printOpen } = useEditorStore(fields('printOpen'));
  return printOpen ? <PrintBody /> : null;
}

export const PRINT_RENDER_SCALE = 2;

function PrintBody() {
  const store = useStore();
  const s = useEditorStore(fields('pncPaper', 'pncPrinter', 'printOrientation', 'selectedId', 'selectedIds', 'docChange'));
  const unit = store.unit;
  const [ids] = useState(() => (s.selectedIds.length ? [...s.selectedIds] : s.selectedId !== null ? [s.selectedId] : null));
  const [background] = useState(() => store.editor.background() ?? '#ffffff');
  const shot = useRender(store, ids, PRINT_RENDER_SCALE, background);
  const rendered = shot && 'rendered' in shot ? shot.rendered : null;
  const printers = usePrinters(store, false);
  const printer = s.pncPrinter;
  const caps = useCapabilities(store, printer);
  const paper = offeredPaper(s.pncPaper, caps);
  const orientation = s.printOrientation;
  const [scaling, setScaling] = useState<'fit' | 'actual'>('fit');
  const [copies, setCopies] = useState('1');
  const [driver, setDriver] = useState<DriverOption[]>([]);
  const [choices, setChoices] = useState<Record<string, string>>({});
  const [layout, setLayout] = useState<PageLayout | null>(null);
  const [printing, setPrinting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const close = () => store.setDialogOpen('printOpen', false);

  useEffect(() => {
    let live = true;
    setDriver([]);
    setChoices({});
    if (!printer) return;
    printerOptions(printer).then((answer) => {
      if (!live) return;
      const opts = readDriverOptions(answer);
      setDriver(opts);
      setChoices(defaultChoices(opts));
    }, () => undefined);
    return () => { live = false; };
  }, [printer]);

  const layoutKey = rendered && rendered.widthMm > 0
    ? JSON.stringify([printer, paper, orientation, scaling, rendered.widthMm, rendered.heightMm, rendered.content])
    : null;
  useEffect(() => {
    let live = true;
    if (!layoutKey) {
      setLayout(null);
      return;
    }
    const [p, size, o, sc, w, h, content] = JSON.parse(layoutKey);
    pageLayout({ printer: p, pageSize: size, orientation: o, scaling: sc, artWidthMm: w, artHeightMm: h, content })
      .then((answer) => live && setLayout(readLayout(answer)), () => live && setLayout(null));
    return () => { live = false; };
  }, [layoutKey]);

  const chosen = printers.find((p) => p.name === printer);
  const noPrinters = printers.length === 0;
  const print = async () => {
    if (!rendered) return;
    setPrinting(true);
    setError(null);
    try {
      await printImage({
        png: rendered.png,
        ...printArgs({ printer: printer || null, copiesText: copies, scaling, orientation, paper, driverChoices: choices }),
      });
      close();
    } catch (e) {
      setError(failureText(e));
      setPrinting(false);
    }
  };

  const overflow = layout ? overflowSentence(layout, unit) : null;
  const source = sourceSentence(caps?.source);
  return (
    <Dialog.Root open onOpenChange={(o) => !o && !printing && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-print">
          <Dialog.Title className="pm-dialog-title">Print</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">
            Prints the artboard, or the selected objects where they sit on it.
          </Dialog.Description>
          <div className="pm-print-columns">
            <div className="pm-print-preview">
              <RenderProgress shot={shot} />
              {rendered && (layout ? <SheetPreview layout={layout} url={rendered.url} unit={unit} />
                : <img className="pm-print-plain" src={rendered.url} alt="Print preview" />)}
              {layout && <p className="pm-print-facts" data-testid="page-facts">{pageFacts(layout, unit, scaling)}</p>}
              {overflow && <p className="pm-error-line" data-testid="print-overflow">{overflow}</p>}
              {source && <p className="pm-print-note">{source}</p>}
            </div>
            <div className="pm-print-controls">
              <PrinterMenu printers={printers} printer={printer} label={printerLabel} choose={store.setPncPrinter} />
              {chosen && !chosen.installed && (
                <p className="pm-print-note">
                  This printer has been found on the network but not added to this computer, so nothing is known about
                  its paper or margins. Add it in your system’s printer settings to get a real preview.
                </p>
              )}
              <label className="pm-print-field">
                <span>Paper</span>
                <select value={paper ?? ''} disabled={!caps || caps.papers.length === 0}
                  onChange={(e) => store.setPncPaper(e.target.value)}>
                  {!caps || caps.papers.length === 0 ? <option value="">Unavailable</option>
                    : caps.papers.map((p) => <option key={p.id} value={p.id}>{p.name}</option>)}
                </select>
              </label>
              <label className="pm-print-field">
                <span>Orientation</span>
                <select value={orientation}
                  onChange={(e) => store.setPrintOrientation(e.target.value === 'landscape' ? 'landscape' : 'portrait')}>
                  <option value="portrait">Portrait</option>
                  <option value="landscape">Landscape</option>
                </select>
              </label>
              <label className="pm-print-field">
                <span>Scale</span>
                <select value={scaling} onChange={(e) => setScaling(e.target.value === 'actual' ? 'actual' : 'fit')}>
                  <option value="fit">Fit to page</option>
                  <option value="actual">Actual size</option>
                </select>
              </label>
              <CopiesField value={copies} set={setCopies} />
              {driver.map((o) => (
                <label key={o.keyword} className="pm-print-field">
                  <span>{o.label}</span>
                  <select value={choices[o.keyword] ?? o.default}
                    onChange={(e) => setChoices((c) => ({ ...c, [o.keyword]: e.target.value }))}>
                    {o.choices.map((c) => <option key={c} value={c}>{c}</option>)}
                  </select>
                </label>
              ))}
              {rendered?.content && (
                <p className="pm-print-note" data-testid="artwork-size">
                  {artworkLine(rendered.content, layout?.scale ?? 1, unit)}
                </p>
              )}
              <PrintFailure error={error} />
            </div>
          </div>
          <PrintButtons printing={printing} ready={!!rendered && !noPrinters} print={() => void print()} cancel={close} />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

/** The sheet to scale in mm: white page, the render in its artwork box, the printable box dashed. */
function SheetPreview({ layout, url, unit }: { layout: PageLayout; url: string; unit: 'mm' | 'in' }) {
  const { pageWidth: w, pageHeight: h, artwork: a, printable: p } = layout;
  const clip = useMemo(() => `pm-print-clip-${Math.random().toString(36).slice(2)}`, []);
  const name = `Page preview, ${lengthNumber(w, unit)} by ${lengthNumber(h, unit)} ${unitWord(unit)}`;
  return (
    <svg className="pm-print-sheet" role="img" aria-label={name} viewBox={`0 0 ${w} ${h}`}
      preserveAspectRatio="xMidYMid meet">
      <defs><clipPath id={clip}><rect x={0} y={0} width={w} height={h} /></clipPath></defs>
      <rect x={0} y={0} width={w} height={h} fill="#ffffff" stroke="#94a3b8" strokeWidth={1}
        vectorEffect="non-scaling-stroke" />
      <g clipPath={`url(#${clip})`}>
        <image href={url} x={a.x} y={a.y} width={a.width} height={a.height} preserveAspectRatio="none" />
      </g>
      {!layout.borderless && (
        <rect data-testid="printable-box" x={p.x} y={p.y} width={p.width} height={p.height} fill="none"
          stroke={layout.overflows ? '#dc2626' : '#3b82f6'} strokeWidth={1} strokeDasharray="4 3"
          vectorEffect="non-scaling-stroke" />
      )}
    </svg>
  );
}
