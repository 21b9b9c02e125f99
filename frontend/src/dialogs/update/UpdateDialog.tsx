// Help → Check for updates, also opened by the launch check's offer. The
// release notes are remote text: they go through the Markdown renderer only.
import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useSyncExternalStore } from 'react';
import { checkForUpdate, installUpdate, writeRecovery } from '../../bridge/commands';
import { subscribe as listenTo } from '../../bridge/events';
import { failureText } from '../../bridge/invoke';
import { AssistantLink } from '../../help/AssistantLink';
import { Markdown } from '../../help/markdown';
import { entriesToSave } from '../../shell/recovery';
import { updateCheck } from '../../shell/updateCheck';
import { useStore } from '../../store/EditorProvider';
import type { EditorStore } from '../../store/editorStore';
import { sharedValue } from '../../store/sharedValue';
import {
  barPercent, createUpdateFlow, descriptionText, isOffered, latestText, notesShown, progressText, titleText,
  type UpdateState,
} from './update';
import './update.css';

const open = sharedValue(false);
let store: EditorStore | null = null;

const flow = createUpdateFlow({
  check: checkForUpdate,
  install: installUpdate,
  listen: async (onProgress) => {
    const stop = await listenTo('update://progress', (e) => onProgress(e.payload));
    return () => void stop().catch(() => {});
  },
  keepWork: () => writeRecovery(store ? entriesToSave(store.getState().projects) : []),
  failureText,
}, open.notify);

/** The user's opening: checks for an update unless this opening already has. */
export function openUpdateDialog(): void {
  open.set(true);
  void flow.open();
}

function close(): void {
  if (flow.close()) open.set(false);
}

function showOffer(): void {
  const info = updateCheck.offer();
  if (!info) return;
  updateCheck.dismiss();
  if (!isOffered(info)) return;
  flow.offer(info);
  open.set(true);
}

export function UpdateDialog() {
  const editorStore = useStore();
  useEffect(() => {
    store = editorStore;
  }, [editorStore]);
  useEffect(() => {
    showOffer();
    return updateCheck.subscribe(showOffer);
  }, []);
  const isOpen = useSyncExternalStore(open.subscribe, open.get);
  const state = useSyncExternalStore(open.subscribe, flow.get);
  if (!isOpen) return null;
  return (
    <Dialog.Root open onOpenChange={(next) => !next && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim pm-over-help" />
        <Dialog.Content className="pm-dialog pm-over-help pm-update"
          onEscapeKeyDown={(e) => state.phase === 'installing' && e.preventDefault()}
          onPointerDownOutside={(e) => state.phase === 'installing' && e.preventDefault()}>
          <Dialog.Title className="pm-dialog-title">{titleText(state)}</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">{descriptionText(state)}</Dialog.Description>
          <UpdateBody state={state} />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

function UpdateBody({ state }: { state: UpdateState }) {
  const offered = isOffered(state.info);
  const latest = latestText(state);
  const notes = notesShown(state.info);
  return (
    <>
      {state.phase === 'checking' && <p className="pm-dialog-note" role="status">Checking for updates…</p>}
      {latest && <p className="pm-dialog-text">{latest}</p>}
      {notes && <div className="pm-update-notes" aria-label="Release notes"><Markdown text={notes} /></div>}
      {state.error !== null && (
        <div className="pm-update-error">
          <p className="pm-error-line" role="alert">{state.error}</p>
          <AssistantLink error={state.error} area="update" label="Ask Quibbo about this" />
        </div>
      )}
      {state.phase === 'installing' && (
        <div className="pm-update-progress">
          <p className="pm-dialog-text" role="status">{progressText(state.progress)}</p>
          <div className="pm-update-bar" role="progressbar" aria-label="Download progress"
            aria-valuenow={Math.round(barPercent(state.progress))} aria-valuemin={0} aria-valuemax={100}>
            <div className="pm-update-bar-fill" style={{ width: `${barPercent(state.progress)}%` }} />
          </div>
          <p className="pm-dialog-note">The app will restart on its own when this finishes. Don&apos;t quit.</p>
        </div>
      )}
      <div className="pm-dialog-buttons">
        {state.phase === 'result' && offered && (
          <>
            <button type="button" className="pm-button" onClick={close}>Later</button>
            <button type="button" className="pm-button pm-button-primary" onClick={() => void flow.install()}>
              Update now
            </button>
          </>
        )}
        {state.phase === 'result' && !offered && (
          <>
            <button type="button" className="pm-button" onClick={() => void flow.check()}>Check again</button>
            <button type="button" className="pm-button pm-button-primary" onClick={close}>Close</button>
          </>
        )}
      </div>
    </>
  );
}
