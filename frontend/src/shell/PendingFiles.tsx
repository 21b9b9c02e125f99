import { useEffect, useRef } from 'react';
import { takePendingOpenFiles } from '../bridge/commands';
import { subscription } from '../bridge/events';
import type { EditorStore } from '../store/editorStore';
import type { Project } from '../store/state';
import { openByPath } from '../files/flows';
import { useShowFileError, useShowFileNote } from './FileErrorDialog';

/** A tab with nothing of its own: never changed and never saved to a file. */
const untouched = (p: Project) => !p.dirty && p.docPath === null;

/**
 * Opens the files handed over by the shell, each by its kind. Those named on
 * the command line take the place of the untouched untitled tab the start
 * made, as restored work does, once one of them has opened in a tab of its own.
 */
export function PendingFiles({ store }: { store: EditorStore }) {
  const showError = useShowFileError();
  const showNote = useShowFileNote();
  const ref = useRef({ store, showError, showNote });
  ref.current = { store, showError, showNote };

  useEffect(() => {
    const openAll = async (paths: unknown, givesWay = false) => {
      if (!Array.isArray(paths)) return;
      for (const path of paths) {
        if (typeof path !== 'string') continue;
        const { store: s } = ref.current;
        const before = s.getState().projects;
        const blank = givesWay ? before.find(untouched)?.editor : undefined;
        await openByPath(ref.current, path);
        const now = s.getState().projects;
        const at = now.findIndex((p) => p.editor === blank);
        if (blank && now.length > before.length && at >= 0 && untouched(now[at])) {
          s.closeProject(at);
          givesWay = false;
        }
      }
    };
    return subscription<string[]>('open-files', (e) => void openAll(e.payload), {
      onReady: () => void takePendingOpenFiles().then((paths) => openAll(paths, true), () => {}),
      onError: () => console.warn('open-files: not available'),
    });
  }, []);
  return null;
}
