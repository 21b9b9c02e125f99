import { useEffect, useState } from 'react';
import { type RecoverySnapshot, writeRecovery } from '../bridge/commands';
import type { EditorStore } from '../store/editorStore';
import { Autosave, AUTOSAVE_TICK_MS } from './autosave';
import { snapshotPreparer } from './snapshotMaker';
import { useEditorStore, useStore } from '../store/EditorProvider';
import { fields } from '../store/slices';
import { CanvasArea } from './CanvasArea';
import { CloseGuard } from './CloseGuard';
import { PlotSettingsDialog } from '../dialogs/plotSettings/PlotSettingsDialog';
import { ArrayPanel } from '../panels/array/ArrayPanel';
import { Model3dPanel } from '../panels/model3d/Model3dPanel';
import { CuttingPrepDialogs } from '../dialogs/cuttingPrep';
import { CutOpsDialogs } from '../dialogs/cutops/CutOpsDialogs';
import { OffsetPanel } from '../panels/offset/OffsetPanel';
import { RoundCornersPanel } from '../panels/corners/RoundCornersPanel';
import { WarpPanel } from '../panels/warp/WarpPanel';
import { SimplifyDialog } from '../dialogs/simplify/SimplifyDialog';
import { LibraryWindow } from '../library/LibraryWindow';
import { WebFontsPanel } from '../dialogs/webFonts/WebFontsPanel';
import { PrintDialog } from '../dialogs/print/PrintDialog';
import { VectorizeDialog } from '../dialogs/vectorize/VectorizeDialog';
import { ImagePathDialog } from '../dialogs/imagePath/ImagePathDialog';
import { FileErrorProvider } from './FileErrorDialog';
import { HelpLayer } from '../help/HelpLayer';
import { ImportProgress } from './ImportProgress';
import { EngineStoppedNotice } from './EngineStoppedNotice';
import { PendingFiles } from './PendingFiles';
import { readOfferedSnapshot } from './recovery';
import { RecoveryPrompt } from './RecoveryPrompt';
import { DocumentPalette, Sidebar } from './Sidebar';
import { StartScreen } from './StartScreen';
import { Toolbar } from './Toolbar';
import { ToolRail } from './ToolRail';
import { Tour } from './tour/Tour';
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
  useTourAutoStart(showStart);
  useAutosave(store);
  useEffect(() => {
    if (!showStart && autoUpdateCheck) void updateCheck.run();
  }, [showStart, autoUpdateCheck]);
  return (
    <FileErrorProvider>
      <div className="pm-app" data-icon-size={iconSize}>
        <Toolbar />
        <div className="pm-body">
          <ToolRail />
          <DocumentPalette />
          <CanvasArea />
          <Sidebar />
        </div>
        <div className="pm-floating" />
        <CloseGuard store={store} />
        <PlotSettingsDialog />
        <RoundCornersPanel />
        <WarpPanel />
        <ArrayPanel />
        <Model3dPanel />
        <CuttingPrepDialogs />
        <OffsetPanel />
        <CutOpsDialogs />
        <SimplifyDialog />
        <LibraryWindow />
        <WebFontsPanel />
        <PrintDialog />
        <VectorizeDialog />
        <ImagePathDialog />
        <PendingFiles store={store} />
        {recovery.kind === 'done' && showStart && <StartScreen store={store} />}
        <ImportProgress />
        <EngineStoppedNotice />
        <Tour />
        <HelpLayer />
        {recovery.kind === 'found' && (
          <RecoveryPrompt store={store} snapshot={recovery.snapshot} onResolved={resolveRecovery} />
        )}
      </div>
    </FileErrorProvider>
  );
}
