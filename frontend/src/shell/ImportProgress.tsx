import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useState } from 'react';
import { useEditorStore, useStore } from '../store/EditorProvider';
import { quotedName } from './FileErrorDialog';

// A quick import ends before this; only a slow one shows the dialog.
const SHOW_AFTER_MS = 250;

/**
 * The file import under way: its name, how far its worker is, and a Cancel
 * (or Escape) that ends the worker at once. The open documents are never
 * touched by it, so nothing has to be undone.
 */
export function ImportProgress() {
  const store = useStore();
  const importing = useEditorStore((s) => s.importing);
  const id = importing?.id ?? null;
  const [shownId, setShownId] = useState<number | null>(null);
  useEffect(() => {
    if (id === null) return;
    const timer = setTimeout(() => setShownId(id), SHOW_AFTER_MS);
    return () => clearTimeout(timer);
  }, [id]);
  if (!importing || shownId !== importing.id) return null;
  return (
    <Dialog.Root open onOpenChange={(open) => !open && store.cancelImport()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim pm-import-scrim" />
        <Dialog.Content className="pm-dialog pm-import" onPointerDownOutside={(e) => e.preventDefault()}>
          <Dialog.Title className="pm-dialog-title">Importing {quotedName(importing.name)}</Dialog.Title>
          <Dialog.Description className="pm-dialog-text" role="status">
            {importing.reading ? 'Reading the drawing\u2026' : 'Starting the importer\u2026'}
          </Dialog.Description>
          <div className="pm-import-bar" role="progressbar" aria-label="Import progress">
            <div className="pm-import-bar-fill" />
          </div>
          <div className="pm-dialog-buttons">
            <button type="button" className="pm-button" onClick={store.cancelImport}>Cancel</button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
