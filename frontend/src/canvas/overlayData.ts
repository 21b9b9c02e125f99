// Overlay data the canvas fetches itself: registration marks, the
// print-and-cut printer and its margins. Each keeps only its newest answer.
import { useEffect, useRef } from 'react';
import { listPrinters, printerMargins, registrationMarks } from '../bridge/commands';
import type { EditorStore } from '../store/editorStore';
import { docJson, LatestRequest } from '../store/latestRequest';
import { activeEntry } from '../store/machines';
import type { StoreState } from '../store/state';

/**
 * The active machine's horizontal flip: the `flip_x` job option of the entry
 * whose `profileId` is the active id; false with no machine or no option.
 */
export function machineFlipX(state: Pick<StoreState, 'machines'>): boolean {
  return activeEntry(state.machines)?.options?.flip_x === true;
}

export function useRegMarkOverlay(store: EditorStore, state: StoreState): void {
  const latest = useRef<LatestRequest<unknown> | null>(null);
  latest.current ??= new LatestRequest((r) => store.setRegMarkOverlay(r.ok ? r.value : null));
  const project = state.projects[state.activeProject];
  const marks = project.settings.regMarks;
  const flipX = machineFlipX(state);
  const key = JSON.stringify(marks);
  // Keyed on the engine's own change count: the overlay's answer updates the
  // store, and a key that moved with every store update would ask again.
  const changes = project.editor.changeCount;
  useEffect(() => {
    const req = latest.current!;
    if (!marks.enabled) {
      req.cancel();
      if (store.getState().regMarkOverlay !== null) store.setRegMarkOverlay(null);
      return;
    }
    const json = docJson(project.editor);
    req.request(() => registrationMarks(json, marks as unknown as Record<string, unknown>, flipX));
  }, [key, changes, project.editor, flipX]);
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

export function usePrinterOverlay(store: EditorStore, state: StoreState): void {
  useEffect(() => {
    if (!store.getState().pncPrinter) void installedPrinters(store);
  }, [store]);
  const latest = useRef<LatestRequest<unknown> | null>(null);
  latest.current ??= new LatestRequest((r) => store.setPrinterMargins(r.ok ? r.value : null));
  const show = state.projects[state.activeProject].settings.showMargins;
  const { pncPrinter, pncPaper } = state;
  useEffect(() => {
    const req = latest.current!;
    if (!show || !pncPrinter) {
      req.cancel();
      if (store.getState().printerMargins !== null) store.setPrinterMargins(null);
      return;
    }
    req.request(() => printerMargins(pncPrinter, pncPaper));
  }, [store, show, pncPrinter, pncPaper]);
}
