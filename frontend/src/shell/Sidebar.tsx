import { ColorChooser } from '../panels/color/ColorChooser';
import { Inspector } from '../panels/inspector/Inspector';
import { ObjectsPanel } from '../panels/objects/ObjectsPanel';
import '../panels/panels.css';

export { DocumentPalette } from '../panels/color/DocumentPalette';

export function Sidebar() {
  return (
    <aside className="pm-sidebar">
      <Inspector />
      <ObjectsPanel />
      <ColorChooser />
    </aside>
  );
}
