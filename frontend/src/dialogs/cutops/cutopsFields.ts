// Small pieces the cutting dialogs share.
import { useState } from 'react';


/** The selected ids, the primary one alone when the list is empty. */
export function selectionIds(state: { selectedIds: readonly number[]; selectedId: number | null }): number[] {
  if (state.selectedIds.length) return [...state.selectedIds];
  return state.selectedId !== null ? [state.selectedId] : [];
}

/** What a thrown engine error says. */
export function errorText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/** A panel's busy flag and error line around a slow engine call; `work` answers an error line or null. */
export function useBusyRun() {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const run = (work: () => string | null) => {
    setBusy(true);
    setError(null);
    // One frame for the busy label to show before the engine runs.
    setTimeout(() => {
      try { setError(work()); } catch (e) { setError(errorText(e)); }
      setBusy(false);
    }, 0);
  };
  return { busy, error, run };
}
