import * as Dialog from '@radix-ui/react-dialog';
import { useRef, useState } from 'react';
import { clearRecovery, type RecoverySnapshot } from '../bridge/commands';
import type { EditorStore } from '../store/editorStore';
import { recoveryText } from './recovery';

interface Props {
  store: EditorStore;
  snapshot: RecoverySnapshot;
  onResolved: () => void;
}

/**
 * Offers the autosaved work back; it can only be left by Discard or a
 * successful Restore. Restore holds the focus from the start, so Enter keeps
 * the work and no key press throws it away.
 */
export function RecoveryPrompt({ store, snapshot, onResolved }: Props) {
  const [error, setError] = useState<string | null>(null);
  const discard = () => {
    onResolved();
    void clearRecovery().catch(() => {});
  };
  const restore = () => {
    if (!store.restoreProjects(snapshot.projects)) {
      setError('That recovered work could not be opened.');
      return;
    }
    onResolved();
    void clearRecovery().catch(() => {});
  };
  const keep = (e: Event) => e.preventDefault();
  const restoreButton = useRef<HTMLButtonElement>(null);
  const focusRestore = (e: Event) => {
    e.preventDefault();
    restoreButton.current?.focus();
  };
  return (
    <Dialog.Root open>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-recovery" onEscapeKeyDown={keep} onOpenAutoFocus={focusRestore}
          onPointerDownOutside={keep} onInteractOutside={keep}>
          <Dialog.Title className="pm-dialog-title">Recover unsaved work?</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">{recoveryText(snapshot, Date.now())}</Dialog.Description>
          {error && <p className="pm-error-line">{error}</p>}
          <div className="pm-dialog-buttons">
            <button type="button" className="pm-button" onClick={discard}>Discard</button>
            <button ref={restoreButton} type="button" className="pm-button pm-button-primary" onClick={restore}>Restore</button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
