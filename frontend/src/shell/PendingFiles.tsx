import { useEffect, useRef } from 'react';
import { takePendingOpenFiles } from '../bridge/commands';
import { subscription } from '../bridge/events';
import type { EditorStore } from '../store/editorStore';
import { fileActionText, useShowFileError } from './FileErrorDialog';
import { DOCUMENT_KINDS, fileKind, openIntoNewTab } from './files';

/** Opens the files handed over by the shell, each into a new tab. */
export function PendingFiles({ store }: { store: EditorStore }) {
  const showError = useShowFileError();
  const ref = useRef({ store, showError });
  ref.current = { store, showError };

  useEffect(() => {
    const openAll = async (paths: unknown) => {
      if (!Array.isArray(paths)) return;
      for (const path of paths) {
        if (typeof path !== 'string') continue;
        if (!DOCUMENT_KINDS.has(fileKind(path))) {
          console.warn('not opened (no reader for this kind yet):', path);
          continue;
        }
        try {
          await openIntoNewTab(ref.current.store, path);
        } catch (failure) {
          ref.current.showError(fileActionText({ kind: 'open', path }), failure);
        }
      }
    };
    return subscription<string[]>('open-files', (e) => void openAll(e.payload), {
      onReady: () => void takePendingOpenFiles().then(openAll, () => {}),
      onError: () => console.warn('open-files: not available'),
    });
  }, []);
  return null;
}
