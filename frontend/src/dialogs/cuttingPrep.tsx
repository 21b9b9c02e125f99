import { BoxTemplatesDialog } from './boxTemplates/BoxTemplatesDialog';
import { NestDialog } from './nest/NestDialog';
import { WeedBoxDialog } from './weedBox/WeedBoxDialog';
import { WeedLinesPanel } from '../panels/weedLines/WeedLinesPanel';
import './cuttingPrep.css';

/** The sheet-preparation dialogs and the Weed lines panel, each mounted while open. */
export function CuttingPrepDialogs() {
  return <>
    <NestDialog />
    <BoxTemplatesDialog />
    <WeedBoxDialog />
    <WeedLinesPanel />
  </>;
}
