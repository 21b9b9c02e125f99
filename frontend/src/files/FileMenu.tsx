import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useMemo, useRef, useState } from 'react';
import { DocumentDialogHost } from '../dialogs/document/DocumentDialog';
import { documentDialog } from '../dialogs/document/documentDialogState';
import { FaviconDialogHost } from '../dialogs/favicon/FaviconDialog';
import { faviconDialog } from '../dialogs/favicon/faviconDialogState';
import type { ExportPreset } from '../engine/records';
import { useStore } from '../store/EditorProvider';
import { baseName } from '../store/units';
import { useShowFileError, useShowFileNote } from '../shell/FileErrorDialog';
import { fileMenuEntries } from '../shell/fileMenu';
import { Menu } from '../shell/menu/Menu';
import { watchRecordFrames } from '../shell/processRecord';
import { setFileKeyActions } from '../canvas/keys';
import { chooseAndOpen, type FileContext, saveActive } from './flows';

const UNVERIFIED = 'These settings come from user reports and have not been confirmed by the maker of that program.';

/** Ctrl+O, Ctrl+S and Ctrl+Shift+S go through the window's one key handler. */
function useFileKeys(ctx: React.RefObject<FileContext>): void {
  useEffect(() => {
    setFileKeyActions({ open: () => void chooseAndOpen(ctx.current), save: (as) => void saveActive(ctx.current, as) });
    return () => setFileKeyActions(null);
  }, [ctx]);
}

/** The toolbar's File menu with its keys and the preset export's confirmation. */
export function FileMenu() {
  const store = useStore();
  const showError = useShowFileError();
  const showNote = useShowFileNote();
  const ctx = useRef<FileContext>({ store, showError, showNote });
  ctx.current = { store, showError, showNote };
  useFileKeys(ctx);
  useEffect(() => watchRecordFrames(store), [store]);
  const [exported, setExported] = useState<{ preset: ExportPreset; path: string } | null>(null);
  const hooks = useMemo(() => ({
    openDocumentSettings: () => documentDialog.open('settings'),
    presetExported: (preset: ExportPreset, path: string) => setExported({ preset, path }),
    openFaviconSet: (ids: number[]) => faviconDialog.open(ids),
  }), []);
  return (
    <>
      <Menu label="File" tourTarget="file-menu" entries={() => fileMenuEntries(ctx.current, hooks)} />
      <DocumentDialogHost />
      <FaviconDialogHost />
      <Dialog.Root open={exported !== null} onOpenChange={(open) => !open && setExported(null)}>
        <Dialog.Portal>
          <Dialog.Overlay className="pm-scrim" />
          <Dialog.Content className="pm-dialog">
            <Dialog.Title className="pm-dialog-title">Exported for {exported?.preset.label}</Dialog.Title>
            <Dialog.Description className="pm-dialog-text">
              Saved as {exported ? baseName(exported.path) : ''}.
            </Dialog.Description>
            {exported?.preset.note && <p className="pm-dialog-text">{exported.preset.note}</p>}
            {exported?.preset.status === 'unverified' && <p className="pm-dialog-text">{UNVERIFIED}</p>}
            <div className="pm-dialog-buttons">
              <Dialog.Close className="pm-button">Close</Dialog.Close>
            </div>
          </Dialog.Content>
        </Dialog.Portal>
      </Dialog.Root>
    </>
  );
}
