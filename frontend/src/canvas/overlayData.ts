// Overlay data the canvas fetches itself: registration marks, the
// print-and-cut printer and its margins. Each keeps only its newest answer.
import { useEffect, useRef } from 'react';
import { listPrinters, printerMargins, registrationMarks } from '../bridge/commands';
import type { EditorStore } from '../store/editorStore';
import { docJson, LatestRequest } from '../store/latestRequest';
import { activeEntry } from '../store/machines';
import { useEditorStore, useStore } from '../store/EditorProvider';
import { activeProjectOf } from '../store/slices';
import type { StoreState } from '../store/state';

/**
 * The active machine's horizontal flip: the `flip_x` job option of the entry
 * whose `profileId` is the active id; false with no machine or no option.
 */
export function machineFlipX(state: Pick<StoreState, 'machines'>): boolean {
  return activeEntry(state.machines)?.options?.flip_x === true;
}

/**
 * Asks for the registration marks of the active document whenever it or
 * its marks change; renders nothing. Keyed on the document's change stamp:
 * the overlay's answer updates the store, and a key that moved with every
 * store update would ask again.
 */
export function RegMarkOverlaySource(): null {
  const store = useStore();
  const { marks, flipX, editor, docChange } = useEditorStore((s) => ({ marks: activeProjectOf(s).settings.regMarks,
    flipX: machineFlipX(s), editor: activeProjectOf(s).editor, docChange: s.docChange }));
  const latest = useRef<LatestRequest<unknown> | null>(null);
  latest.current ??= new LatestRequest((r) => store.setRegMarkOverlay(r.ok ? r.value : null));
  const key = JSON.stringify(marks);
  useEffect(() => {
    const req = latest.current!;
    if (!marks.enabled) {
      req.cancel();
      if (store.getState().regMarkOverlay !== null) store.setRegMarkOverlay(null);
      return;
    }
    const json = docJson(editor);
    req.request(() => registrationMarks(json, marks as unknown as Record<string, unknown>, flipX));
  }, [key, docChange, editor, flipX]); // eslint-disable-line react-hooks/exhaustive-deps
  return null;
}

/**
 * The names of the installed printers ([] when the listing fails); the
 * first becomes the chosen printer while none is chosen.
 */
export async function installedPrinters(store: EditorStore): Promise<string[]> {
  const list = await listPrinters().catch(() => null);
  const names = Array.isArray(list)
    ? list.filter((p) => p && p.installed && typeof p.name === 'string' && p.name !== '').map((p) => p.name) : [];
  if (names.length > 0 && !store.getState().pncPrinter) store.setPncPrinter(names[0]);
  return names;
}

/** Asks for the chosen printer's margins while the document shows them; renders nothing. */
export function PrinterOverlaySource(): null {
  const store = useStore();
  const { show, pncPrinter, pncPaper } = useEditorStore((s) => ({ show: activeProjectOf(s).settings.showMargins,
    pncPrinter: s.pncPrinter, pncPaper: s.pncPaper }));
  useEffect(() => {
    if (!store.getState().pncPrinter) void installedPrinters(store);
  }, [store]);
  const latest = useRef<LatestRequest<unknown> | null>(null);
  latest.current ??= new LatestRequest((r) => store.setPrinterMargins(r.ok ? r.value : null));
  useEffect(() => {
    const req = latest.current!;
    if (!show || !pncPrinter) {
      req.cancel();
      if (store.getState().printerMargins !== null) store.setPrinterMargins(null);
      return;
    }
    req.request(() => printerMargins(pncPrinter, pncPaper));
  }, [store, show, pncPrinter, pncPaper]);
  return null;
}
