// The parts both print dialogs share: the printer list, the chosen printer's
// papers (with the shared printer and paper choice kept in the store), and a
// render of the artboard made when the dialog opens.
import { useEffect, useState } from 'react';
import { listPrinters, printerCapabilities, type PrinterInfo } from '../../bridge/commands';
import { failureText } from '../../bridge/invoke';
import type { EditorStore } from '../../store/editorStore';
import { blobToDataUrl, render } from '../../render/raster';
import { type Box, type Capabilities, frameInMm, keptPaper, keptPrinter, readCapabilities } from './printing';

export interface Rendered {
  png: Uint8Array;
  url: string;
  widthMm: number;
  heightMm: number;
  content: Box | null;
}

/** Printers listed once on opening; `installedOnly` keeps the queues set up on this computer. */
export function usePrinters(store: EditorStore, installedOnly: boolean): PrinterInfo[] {
  const [printers, setPrinters] = useState<PrinterInfo[]>([]);
  useEffect(() => {
    let live = true;
    listPrinters().then((list) => {
      if (!live) return;
      const all = (Array.isArray(list) ? list : []).filter((p) => p && typeof p.name === 'string');
      const kept = installedOnly ? all.filter((p) => p.installed) : all;
      setPrinters(kept);
      const chosen = store.getState().pncPrinter;
      const next = keptPrinter(chosen, kept.map((p) => p.name));
      if (next !== chosen) store.setPncPrinter(next);
    }, () => undefined);
    return () => { live = false; };
  }, [store, installedOnly]);
  return printers;
}

/** The chosen printer's capabilities; a change of printer may move the shared paper choice. */
export function useCapabilities(store: EditorStore, printer: string): Capabilities | null {
  const [caps, setCaps] = useState<Capabilities | null>(null);
  useEffect(() => {
    let live = true;
    setCaps(null);
    if (!printer) return;
    printerCapabilities(printer).then((answer) => {
      if (!live) return;
      const read = readCapabilities(answer);
      setCaps(read);
      const chosen = store.getState().pncPaper;
      const paper = keptPaper(chosen, read);
      if (read && paper !== chosen) store.setPncPaper(paper);
    }, () => live && setCaps(null));
    return () => { live = false; };
  }, [store, printer]);
  return caps;
}

export type RenderState = { rendered: Rendered } | { error: string } | null;

/** One render per mount at `scale` on `background`; null while it is being made. */
export function useRender(store: EditorStore, ids: readonly number[] | null, scale: number,
  background: string): RenderState {
  const [state, setState] = useState<RenderState>(null);
  useEffect(() => {
    let live = true;
    (async () => {
      const r = await render(store.editor, ids, { scale, frame: 'artboard', background });
      const png = new Uint8Array(await r.blob.arrayBuffer());
      const url = await blobToDataUrl(r.blob);
      const mm = frameInMm(r.worldWidth, r.worldHeight, r.bounds, r.contentBounds);
      return { png, url, widthMm: mm.width, heightMm: mm.height, content: mm.content };
    })().then((rendered) => live && setState({ rendered }), (e) => live && setState({ error: failureText(e) }));
    return () => { live = false; };
    // A render per opening: later edits do not re-render an open dialog.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [store]);
  return state;
}
