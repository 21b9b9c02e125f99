import { useEffect, useRef } from 'react';
import { takePendingOpenFiles } from '../bridge/commands';
import { subscription } from '../bridge/events';
import type { EditorStore } from '../store/editorStore';
import { openByPath } from '../files/flows';
import { useShowFileError, useShowFileNote } from './FileErrorDialog';

/** Opens the files handed over by the shell, each by its kind. */
export function PendingFiles({ store }: { store: EditorStore }) {
  const showError = useShowFileError();
  const showNote = useShowFileNote();
  const ref = useRef({ store, showError, showNote });
  ref.current = { store, showError, showNote };

  useEffect(() => {
    const openAll = async (paths: unknown) => {
      if (!Array.isArray(paths)) return;
      for (const path of paths) {
        if (typeof path !== 'string') continue;
        await openByPath(ref.current, path);
      }
    };
    return subscription<string[]>('open-files', (e) => void openAll(e.payload), {
      onReady: () => void takePendingOpenFiles().then(openAll, () => {}),
      onError: () => console.warn('open-files: not available'),
    });
  }, []);
  return null;
}
