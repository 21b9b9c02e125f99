import { ColorChooser } from '../panels/color/ColorChooser';
import { Inspector } from '../panels/inspector/Inspector';
import { ObjectsPanel } from '../panels/objects/ObjectsPanel';
import { KerningPanel } from '../panels/text/KerningPanel';
import { TextPanel } from '../panels/text/TextPanel';
import '../panels/panels.css';

export { DocumentPalette } from '../panels/color/DocumentPalette';

export function Sidebar() {
  return (
    <aside className="pm-sidebar">
      <TextPanel />
      <Inspector />
      <KerningPanel />
      <ObjectsPanel />
      <ColorChooser />
    </aside>
  );
}
