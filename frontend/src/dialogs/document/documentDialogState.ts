// Which document dialog is open, shared by the toolbar and the File menu.
export type DocumentDialogMode = 'new' | 'settings' | null;

let mode: DocumentDialogMode = null;
const listeners = new Set<() => void>();

export const documentDialog = {
  get: (): DocumentDialogMode => mode,
  open(next: DocumentDialogMode): void {
    mode = next;
    for (const l of [...listeners]) l();
  },
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};
