// The editor around the Start screen, in the order the window stacks it: the
// toolbar and body, then the floating panels and dialogs, then the tour and
// the help layer (AppLayout puts its own parts between them).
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
import { HelpLayer } from '../help/HelpLayer';
import { CanvasArea } from './CanvasArea';
import { DocumentPalette, Sidebar } from './Sidebar';
import { Toolbar } from './Toolbar';
import { ToolRail } from './ToolRail';
import { Tour } from './tour/Tour';

export function EditorFrame() {
  return (
    <>
      <Toolbar />
      <div className="pm-body">
        <ToolRail />
        <DocumentPalette />
        <CanvasArea />
        <Sidebar />
      </div>
      <div className="pm-floating" />
    </>
  );
}

export function EditorPanels() {
  return (
    <>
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
    </>
  );
}

export function EditorHelp() {
  return (
    <>
      <Tour />
      <HelpLayer />
    </>
  );
}
