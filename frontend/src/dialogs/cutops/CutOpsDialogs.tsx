import { CutLayeringDialog } from '../cutLayering/CutLayeringDialog';
import { BridgeDialog } from './BridgeDialog';
import { CropPanel } from './CropPanel';
import { InvertPanel } from './InvertPanel';
import { JoinDialog } from './JoinDialog';
import { KnockoutDialog } from './KnockoutDialog';
import { SilhouettePanel } from './SilhouettePanel';
import './cutops.css';

/** The cutting operations' dialogs and panels, each mounted while open. */
export function CutOpsDialogs() {
  return <>
    <KnockoutDialog />
    <JoinDialog />
    <SilhouettePanel />
    <InvertPanel />
    <BridgeDialog />
    <CutLayeringDialog />
    <CropPanel />
  </>;
}
