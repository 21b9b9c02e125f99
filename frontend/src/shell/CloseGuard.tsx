import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useRef, useState } from 'react';
import { armCloseGuard, clearRecovery, confirmClose, writeRecovery } from '../bridge/commands';
import { subscription } from '../bridge/events';
import { failureText } from '../bridge/invoke';
import type { EditorStore } from '../store/editorStore';
import { saveProjectAt } from './files';
import { entriesToSave } from './recovery';

/**
 * Holds the window's close back while mounted: the guard is armed only once
 * the close event's subscription is confirmed, and disarmed at teardown only
 * by the instance that armed it (a torn-down first mount must not disarm the
 * second one's guard).
 */
export function CloseGuard({ store }: { store: EditorStore }) {
  const [open, setOpen] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const storeRef = useRef(store);
  storeRef.current = store;
  const saveButton = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    let armed = false;
    const onRequest = () => {
      const dirty = storeRef.current.getState().projects.some((p) => p.dirty);
      if (dirty) setOpen(true);
      else void confirmClose().catch(() => {});
    };
    const teardown = subscription('app-close-requested', onRequest, {
      onReady: () => {
        armed = true;
        void armCloseGuard(true).catch(() => {});
      },
      onError: (failure) => console.warn('app-close-requested: not available', failure),
    });
    return () => {
      teardown();
      if (armed) void armCloseGuard(false).catch(() => {});
    };
  }, []);

  const projects = store.getState().projects;
  const dirty = projects.filter((p) => p.dirty);
  const text = dirty.length === 1
    ? `\u201c${dirty[0].name}\u201d has unsaved changes.`
    : `${dirty.length} documents have unsaved changes: ${dirty.map((p) => p.name).join(', ')}.`;

  const saveAll = async () => {
    setSaving(true);
    setError(null);
    try {
      const list = store.getState().projects;
      for (let i = 0; i < list.length; i++) {
        if (!store.getState().projects[i].dirty) continue;
        if (!(await saveProjectAt(store, i))) {
          setSaving(false);
          return;
        }
      }
      await writeRecovery([]).catch(() => {});
      await confirmClose();
    } catch (failure) {
      setSaving(false);
      setError(`Could not save: ${failureText(failure)}. The app is still open and nothing has been lost.`);
    }
  };

  const dontSave = async () => {
    await clearRecovery().catch(() => {});
    await confirmClose().catch(() => {});
  };

  const cancel = () => {
    if (saving) return;
    setOpen(false);
    setError(null);
    void writeRecovery(entriesToSave(store.getState().projects)).catch(() => {});
  };

  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && cancel()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-close-dialog" onOpenAutoFocus={(e) => {
          // Save holds the focus from the start: Enter keeps the work, and no key press throws it away.
          e.preventDefault();
          saveButton.current?.focus();
        }}>
          <Dialog.Title className="pm-dialog-title">Save before closing?</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">{text}</Dialog.Description>
          {error && <p className="pm-error-line">{error}</p>}
          <div className="pm-dialog-buttons">
            <button type="button" className="pm-button pm-button-danger" disabled={saving} onClick={dontSave}>
              Don&apos;t save
            </button>
            <button type="button" className="pm-button" disabled={saving} onClick={cancel}>Cancel</button>
            <button ref={saveButton} type="button" className="pm-button pm-button-primary" disabled={saving}
              onClick={saveAll}>
              {saving ? 'Saving…' : dirty.length > 1 ? 'Save all' : 'Save'}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
