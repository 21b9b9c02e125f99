// Whether the Favicon set dialog is open, and the scope it was opened with.
export interface FaviconOpening {
  /** The Export menu's ids ([] for the whole artboard); null follows the selection. */
  ids: number[] | null;
}

let opening: FaviconOpening | null = null;
const listeners = new Set<() => void>();

export const faviconDialog = {
  get: (): FaviconOpening | null => opening,
  open(ids: number[] | null): void {
    opening = { ids };
    for (const l of [...listeners]) l();
  },
  close(): void {
    opening = null;
    for (const l of [...listeners]) l();
  },
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};
