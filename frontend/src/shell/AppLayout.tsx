import { startTransition, Suspense, useEffect, useState } from 'react';
import { type RecoverySnapshot, writeRecovery } from '../bridge/commands';
import type { EditorStore } from '../store/editorStore';
import { Autosave, AUTOSAVE_TICK_MS } from './autosave';
import { snapshotPreparer } from './snapshotMaker';
import { useEditorStore, useStore } from '../store/EditorProvider';
import { fields } from '../store/slices';
import { CloseGuard } from './CloseGuard';
import { EditorFrame, EditorHelp, EditorPanels } from './editorParts';
import { FileErrorProvider } from './FileErrorDialog';
import { ImportProgress } from './ImportProgress';
import { EngineStoppedNotice } from './EngineStoppedNotice';
import { PendingFiles } from './PendingFiles';
import { readOfferedSnapshot } from './recovery';
import { RecoveryPrompt } from './RecoveryPrompt';
import { StartScreen } from './StartScreen';
import { updateCheck } from './updateCheck';
import { tour } from './tour/tourState';

type RecoveryCheck = { kind: 'pending' } | { kind: 'found'; snapshot: RecoverySnapshot } | { kind: 'done' };

/** The recovery snapshot is read once per mount; it decides between its prompt and the Start screen. */
function useRecoveryCheck(): [RecoveryCheck, () => void] {
  const [check, setCheck] = useState<RecoveryCheck>({ kind: 'pending' });
  useEffect(() => {
    let wanted = true;
    void readOfferedSnapshot().then((snapshot) => {
      if (wanted) setCheck(snapshot ? { kind: 'found', snapshot } : { kind: 'done' });
    });
    return () => {
      wanted = false;
    };
  }, []);
  return [check, () => setCheck({ kind: 'done' })];
}

// The tour starts by itself at most once per launch.
let tourAutoStarted = false;

function useTourAutoStart(showStart: boolean): void {
  useEffect(() => {
    if (showStart || tourAutoStarted || !tour.get().autoStart) return;
    const timer = setTimeout(() => {
      tourAutoStarted = true;
      tour.start();
    }, 600);
    return () => clearTimeout(timer);
  }, [showStart]);
}

/**
 * The editor's parts are mounted once the first screen of the launch (the
 * Start screen or the recovery prompt) has been drawn, as a transition, so
 * that a click on the Start screen is not kept waiting while they render; at
 * once when a document is open already (from the command line), as there is
 * nothing to draw first then.
 */
function useEditorShown(firstScreenUp: boolean, documentOpen: boolean): boolean {
  const [shown, setShown] = useState(false);
  useEffect(() => {
    if (shown) return;
    if (documentOpen) {
      setShown(true);
      return;
    }
    if (!firstScreenUp) return;
    let done = false;
    const show = () => {
      if (done) return;
      done = true;
      startTransition(() => setShown(true));
    };
    // After the frame that draws the first screen; a page that draws no
    // frames (hidden) goes on after a short while all the same.
    const frame = requestAnimationFrame(() => setTimeout(show, 0));
    const fallback = setTimeout(show, 200);
    return () => {
      done = true;
      cancelAnimationFrame(frame);
      clearTimeout(fallback);
    };
  }, [firstScreenUp, documentOpen, shown]);
  return shown;
}

function useAutosave(store: EditorStore): void {
  useEffect(() => {
    const autosave = new Autosave({
      now: () => Date.now(),
      state: store.getState,
      write: writeRecovery,
      written: (at) => store.setLastAutosaveAt(at),
      prepare: snapshotPreparer(),
    });
    autosave.observe(store.getState());
    const unsubscribe = store.subscribe(() => autosave.observe(store.getState()));
    const timer = setInterval(() => void autosave.tick(), AUTOSAVE_TICK_MS);
    return () => {
      clearInterval(timer);
      unsubscribe();
    };
  }, [store]);
}

export function AppLayout() {
  const store = useStore();
  const { showStart, iconSize, autoUpdateCheck } = useEditorStore(fields('showStart', 'iconSize', 'autoUpdateCheck'));
  const [recovery, resolveRecovery] = useRecoveryCheck();
  const editorShown = useEditorShown(recovery.kind !== 'pending', !showStart);
  // The tour points at the editor's parts: it waits for them.
  useTourAutoStart(showStart || !editorShown);
  useAutosave(store);
  useEffect(() => {
    if (!showStart && autoUpdateCheck) void updateCheck.run();
  }, [showStart, autoUpdateCheck]);
  return (
    <FileErrorProvider>
      <div className="pm-app" data-icon-size={iconSize}>
        {editorShown && (
          <Suspense fallback={null}>
            <EditorFrame />
          </Suspense>
        )}
        <CloseGuard store={store} />
        {editorShown && (
          <Suspense fallback={null}>
            <EditorPanels />
          </Suspense>
        )}
        <PendingFiles store={store} />
        {recovery.kind === 'done' && showStart && <StartScreen store={store} />}
        <ImportProgress />
        <EngineStoppedNotice />
        {editorShown && (
          <Suspense fallback={null}>
            <EditorHelp />
          </Suspense>
        )}
        {recovery.kind === 'found' && (
          <RecoveryPrompt store={store} snapshot={recovery.snapshot} onResolved={resolveRecovery} />
        )}
      </div>
    </FileErrorProvider>
  );
}
